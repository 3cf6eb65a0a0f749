// Prints every table of an Access database as the npm package mdb-reader
// reads it, for the tests to compare with what libmdb and the program see.
//   node dump_access.mjs MDB_READER_FOLDER DATABASE [--system]
// Output: "#TABLE\tname", "#COLUMNS\tname\t...", then one line per row, the
// values separated by tabs; NULL is \N; backslash, tab, CR and LF are
// escaped; dates in ISO form, binary values as 0x and hexadecimal digits.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const [moduleDir, databasePath, ...flags] = process.argv.slice(2);
const pkg = JSON.parse(readFileSync(join(moduleDir, "package.json"), "utf8"));
const entry = pkg.exports?.["."]?.node ?? pkg.main;
const { default: MDBReader } = await import(pathToFileURL(join(moduleDir, entry)).href);

const escape = (text) =>
  text.replace(/[\\\t\r\n]/g, (c) => ({ "\\": "\\\\", "\t": "\\t", "\r": "\\r", "\n": "\\n" })[c]);

function show(value) {
  if (value === null || value === undefined) return "\\N";
  if (value instanceof Date) return value.toISOString();
  if (Buffer.isBuffer(value)) return "0x" + value.toString("hex");
  if (typeof value === "object") return escape(JSON.stringify(value));
  return escape(String(value));
}

const reader = new MDBReader(readFileSync(databasePath));
const names = reader.getTableNames({ normalTables: true, systemTables: flags.includes("--system") });
const out = [];
for (const name of names) {
  out.push(`#TABLE\t${escape(name)}`);
  try {
    const table = reader.getTable(name);
    const columns = table.getColumnNames();
    out.push(["#COLUMNS", ...columns.map(escape)].join("\t"));
    for (const row of table.getData()) out.push(columns.map((c) => show(row[c])).join("\t"));
  } catch (error) {
    out.push(`#ERROR\t${escape(String(error.message))}`);
  }
}
process.stdout.write(out.join("\n") + "\n");
