#!/usr/bin/python3
"""Makes and reads workbooks for the worksheet tests with independent tools:
openpyxl (.xlsx), xlrd (.xls), Gnumeric's ssconvert (every kind).

  make LAYOUT OUT        builds OUT from LAYOUT (.xlsx with openpyxl; .xls and
                         .ods by converting that .xlsx with ssconvert; an .xls
                         name ending in 95.xls gives an Excel 5/95 workbook)
  read-openpyxl FILE     cell values, one "sheet<TAB>row<TAB>col<TAB>value" line
  read-xlrd FILE         the same through xlrd
  read-ssconvert FILE    the same through ssconvert (every sheet as CSV)
  sheets FILE            "name<TAB>state" lines (openpyxl or xlrd)
  parts FILE             "name<TAB>sha1" of every zip entry, or of every OLE2
                         stream and storage with its class id
  check-biff FILE        checks every stream position in the workbook stream:
                         BOUNDSHEET, INDEX, DBCELL and EXTSST; prints "ok"
  xlsx-package XML OUT [CHAIN]
                         an .xlsx package around one worksheet's XML, with the
                         shared strings "s0".."s4" and, given, a calcChain.xml
  ods-package XML OUT    an .ods package around a content.xml

A LAYOUT is a Python literal: {"sheets": [{"name": ..., "state": "visible",
"rows": [[...], ...]}]}; a value is a str, an int, a float, None, or a
formula "=...".  Rows and columns are 0-based in what is printed.
"""
import ast
import csv
import hashlib
import io
import os
import struct
import subprocess
import sys
import tempfile
import zipfile


def make(layout_text, out):
    import openpyxl
    layout = ast.literal_eval(layout_text)
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    for s in layout["sheets"]:
        ws = wb.create_sheet(s["name"])
        ws.sheet_state = s.get("state", "visible")
        for r, row in enumerate(s.get("rows", [])):
            for c, v in enumerate(row):
                if v is not None:
                    ws.cell(row=r + 1, column=c + 1, value=v)
    if out.endswith(".xlsx") or out.endswith(".xlsm"):
        wb.save(out)
        return
    with tempfile.TemporaryDirectory() as d:
        src = os.path.join(d, "src.xlsx")
        wb.save(src)
        kind = {"ods": "Gnumeric_OpenCalc:odf",
                "xls": "Gnumeric_Excel:excel_biff8"}[out.rsplit(".", 1)[1]]
        if out.endswith("95.xls"):
            kind = "Gnumeric_Excel:excel_biff7"
        subprocess.run(["ssconvert", "-T", kind, src, out], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def show(sheet, r, c, v):
    if v is None or v == "":
        return
    if isinstance(v, float) and v.is_integer():
        v = int(v)
    text = str(v).replace("\t", "\\t").replace("\n", "\\n")
    print(f"{sheet}\t{r}\t{c}\t{text}")


def read_openpyxl(path):
    import openpyxl
    wb = openpyxl.load_workbook(path)
    for ws in wb.worksheets:
        for row in ws.iter_rows():
            for cell in row:
                show(ws.title, cell.row - 1, cell.column - 1, cell.value)


def read_xlrd(path):
    import xlrd
    wb = xlrd.open_workbook(path)
    for s in wb.sheets():
        for r in range(s.nrows):
            for c in range(s.ncols):
                show(s.name, r, c, s.cell_value(r, c))


def read_ssconvert(path):
    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, "sheet.csv")
        subprocess.run(["ssconvert", "-S", "-T", "Gnumeric_stf:stf_csv", path, out],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        names = sheet_names(path)
        for i, name in enumerate(names):
            f = out + "." + str(i)
            if not os.path.exists(f):
                continue
            with open(f, newline="", encoding="utf-8") as h:
                for r, row in enumerate(csv.reader(h)):
                    for c, v in enumerate(row):
                        show(name, r, c, v)


def sheet_names(path):
    return [n for n, _ in sheets(path)]


def sheets(path):
    zipped = open(path, "rb").read(4) == b"PK\x03\x04"
    if zipped and not path.endswith(".ods"):
        import openpyxl
        wb = openpyxl.load_workbook(path)
        return [(ws.title, ws.sheet_state) for ws in wb.worksheets]
    if path.endswith(".ods"):
        import re
        content = zipfile.ZipFile(path).read("content.xml").decode("utf-8")
        return [(n, "") for n in re.findall(r'<table:table table:name="([^"]*)"', content)]
    import xlrd
    wb = xlrd.open_workbook(path, on_demand=True)
    states = {0: "visible", 1: "hidden", 2: "veryHidden"}
    return [(s.name, states.get(s.visibility, "")) for s in
            (wb.sheet_by_index(i) for i in range(wb.nsheets))]


# OLE2 (compound file) directory, read directly from the file: every
# directory slot, streams with their data.
def ole_entries(data):
    sector = 1 << struct.unpack_from("<H", data, 30)[0]
    mini_sector = 1 << struct.unpack_from("<H", data, 32)[0]
    first_dir, = struct.unpack_from("<I", data, 48)
    mini_cutoff, = struct.unpack_from("<I", data, 56)
    first_minifat, = struct.unpack_from("<I", data, 60)
    first_difat, n_difat = struct.unpack_from("<II", data, 68)
    difat = list(struct.unpack_from("<109I", data, 76))
    s = first_difat
    for _ in range(n_difat):
        off = (s + 1) * sector
        difat += list(struct.unpack_from("<%dI" % (sector // 4 - 1), data, off))
        s, = struct.unpack_from("<I", data, off + sector - 4)
    fat = []
    for d in difat:
        if d < 0xFFFFFFFA:
            fat += list(struct.unpack_from("<%dI" % (sector // 4), data, (d + 1) * sector))

    def follow(start, table):
        out, s = [], start
        while s < 0xFFFFFFFA and s not in out:
            out.append(s)
            s = table[s]
        return out

    def read(start):
        return b"".join(data[(s + 1) * sector:(s + 2) * sector] for s in follow(start, fat))

    dirs = read(first_dir)
    entries = []
    for i in range(len(dirs) // 128):
        e = dirs[i * 128:(i + 1) * 128]
        n, = struct.unpack_from("<H", e, 64)
        left, right, child = struct.unpack_from("<III", e, 68)
        start, size = struct.unpack_from("<IQ", e, 116)
        entries.append(dict(name=e[:max(n - 2, 0)].decode("utf-16-le"), type=e[66],
                            left=left, right=right, child=child, clsid=e[80:96].hex(),
                            start=start, size=size))
    ministream = read(entries[0]["start"])
    minifat = []
    if first_minifat < 0xFFFFFFFA:
        raw = read(first_minifat)
        minifat = list(struct.unpack_from("<%dI" % (len(raw) // 4), raw))
    for e in entries:
        if e["type"] != 2:
            continue
        if e["size"] < mini_cutoff:
            e["data"] = b"".join(ministream[s * mini_sector:(s + 1) * mini_sector]
                                 for s in follow(e["start"], minifat))[:e["size"]]
        else:
            e["data"] = read(e["start"])[:e["size"]]
    return entries


def ole_paths(data):
    entries = ole_entries(data)
    out = {"/": entries[0]}

    def walk(i, prefix):
        if i >= len(entries):
            return
        e = entries[i]
        walk(e["left"], prefix)
        walk(e["right"], prefix)
        path = prefix + "/" + e["name"]
        out[path] = e
        if e["type"] == 1:
            walk(e["child"], path)

    walk(entries[0]["child"], "")
    return out


def parts(path):
    data = open(path, "rb").read()
    if data[:4] == b"PK\x03\x04":
        z = zipfile.ZipFile(path)
        for info in z.infolist():
            print(f"{info.filename}\t{hashlib.sha1(z.read(info)).hexdigest()}")
        return
    for p, e in sorted(ole_paths(data).items()):
        digest = hashlib.sha1(e.get("data", b"")).hexdigest() if e["type"] == 2 else "storage"
        print(f"{p}\t{digest}\t{e['clsid']}")


def workbook_stream(path):
    data = open(path, "rb").read()
    for p, e in ole_paths(data).items():
        if p.lower() in ("/workbook", "/book"):
            return e["data"], p.lower() == "/workbook"
    raise SystemExit("no workbook stream")


def records(stream, start=0):
    pos = start
    while pos + 4 <= len(stream):
        t, n = struct.unpack_from("<HH", stream, pos)
        yield pos, t, stream[pos + 4:pos + 4 + n]
        pos += 4 + n


def check_biff(path):
    stream, v8 = workbook_stream(path)
    errors = []
    at = {pos: (t, d) for pos, t, d in records(stream)}
    for pos, t, d in records(stream):
        if t == 0x0085:  # BOUNDSHEET -> BOF
            target, = struct.unpack_from("<I", d, 0)
            if at.get(target, (None,))[0] != 0x0809:
                errors.append(f"BOUNDSHEET at {pos} points to {target}, no BOF")
        elif t == 0x020B:  # INDEX -> DBCELL
            first = 16 if v8 else 12
            for k in range(first, len(d), 4):
                target, = struct.unpack_from("<I", d, k)
                if at.get(target, (None,))[0] != 0x00D7:
                    errors.append(f"INDEX at {pos} points to {target}, no DBCELL")
        elif t == 0x00D7:  # DBCELL -> first ROW, first cell of each row
            rel, = struct.unpack_from("<I", d, 0)
            row_pos = pos - rel
            if at.get(row_pos, (None,))[0] != 0x0208:
                errors.append(f"DBCELL at {pos} finds no ROW at {row_pos}")
                continue
            rows = []
            p = row_pos
            while at.get(p, (None,))[0] == 0x0208:
                rows.append(struct.unpack_from("<H", at[p][1], 0)[0])
                p += 4 + len(at[p][1])
            cell = row_pos + 4 + len(at[row_pos][1])
            for i in range((len(d) - 4) // 2):
                off, = struct.unpack_from("<H", d, 4 + 2 * i)
                cell += off
                t2, d2 = at.get(cell, (None, b""))
                if t2 is None:
                    errors.append(f"DBCELL at {pos}: row {i} offset lands inside a record")
                elif t2 not in (0x0208, 0x00D7) and i < len(rows) and \
                        struct.unpack_from("<H", d2, 0)[0] != rows[i]:
                    errors.append(f"DBCELL at {pos}: row {i} offset finds another row")
        elif t == 0x00FF:  # EXTSST -> strings
            dsst, = struct.unpack_from("<H", d, 0)
            for k in range(2, len(d) - 7, 8):
                ib, cb = struct.unpack_from("<IH", d, k)
                header = ib - cb
                if at.get(header, (None,))[0] not in (0x00FC, 0x003C):
                    errors.append(f"EXTSST at {pos}: bucket at {ib} is not in an SST record")
    print("\n".join(errors) if errors else "ok")


XLSX_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">\
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>\
<Default Extension="xml" ContentType="application/xml"/>\
<Override PartName="/xl/workbook.xml" \
ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>\
<Override PartName="/xl/worksheets/sheet1.xml" \
ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>\
<Override PartName="/xl/sharedStrings.xml" \
ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>\
%s</Types>"""
CHAIN_TYPE = ('<Override PartName="/xl/calcChain.xml" ContentType='
              '"application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"/>')
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"


def xlsx_package(sheet_xml, out, chain=None):
    rels = ('<Relationship Id="rId1" Type="%sworksheet" Target="worksheets/sheet1.xml"/>'
            '<Relationship Id="rId2" Type="%ssharedStrings" Target="sharedStrings.xml"/>'
            '<Relationship Id="rId4" Type="%sstyles" Target="styles.xml"/>'
            % (REL, REL, REL))
    if chain:
        rels += '<Relationship Id="rId3" Type="%scalcChain" Target="calcChain.xml"/>' % REL
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", XLSX_TYPES % (CHAIN_TYPE if chain else ""))
        z.writestr("_rels/.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.'
                   'openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" '
                   'Type="%sofficeDocument" Target="xl/workbook.xml"/></Relationships>' % REL)
        z.writestr("xl/workbook.xml",
                   '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.'
                   'openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.'
                   'openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet '
                   'name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>')
        z.writestr("xl/_rels/workbook.xml.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.'
                   'openxmlformats.org/package/2006/relationships">%s</Relationships>' % rels)
        z.writestr("xl/worksheets/sheet1.xml", sheet_xml)
        z.writestr("xl/sharedStrings.xml",
                   '<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.'
                   'openxmlformats.org/spreadsheetml/2006/main" count="5" uniqueCount="5">' +
                   "".join("<si><t>s%d</t></si>" % i for i in range(5)) + "</sst>")
        z.writestr("xl/styles.xml",
                   '<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="http://schemas.'
                   'openxmlformats.org/spreadsheetml/2006/main"><fonts count="1"><font><sz '
                   'val="11"/><name val="Calibri"/></font></fonts><fills count="1"><fill>'
                   '<patternFill patternType="none"/></fill></fills><borders count="1"><border>'
                   '<left/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs '
                   'count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
                   '<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" '
                   'xfId="0"/><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
                   '</cellXfs></styleSheet>')
        if chain:
            z.writestr("xl/calcChain.xml", chain)


def ods_package(content_xml, out):
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet",
                   compress_type=zipfile.ZIP_STORED)
        z.writestr("content.xml", content_xml)
        z.writestr("META-INF/manifest.xml",
                   '<?xml version="1.0" encoding="UTF-8"?><manifest:manifest xmlns:manifest='
                   '"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">'
                   '<manifest:file-entry manifest:full-path="/" manifest:media-type="application/'
                   'vnd.oasis.opendocument.spreadsheet"/><manifest:file-entry manifest:full-path='
                   '"content.xml" manifest:media-type="text/xml"/></manifest:manifest>')


def main():
    cmd, args = sys.argv[1], sys.argv[2:]
    if cmd == "make":
        make(args[0], args[1])
    elif cmd == "read-openpyxl":
        read_openpyxl(args[0])
    elif cmd == "read-xlrd":
        read_xlrd(args[0])
    elif cmd == "read-ssconvert":
        read_ssconvert(args[0])
    elif cmd == "sheets":
        for n, s in sheets(args[0]):
            print(f"{n}\t{s}")
    elif cmd == "parts":
        parts(args[0])
    elif cmd == "check-biff":
        check_biff(args[0])
    elif cmd == "xlsx-package":
        xlsx_package(args[0], args[1], args[2] if len(args) > 2 else None)
    elif cmd == "ods-package":
        ods_package(args[0], args[1])
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main()
