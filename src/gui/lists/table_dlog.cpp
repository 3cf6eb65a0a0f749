#include "lists/table_dlog.h"

#include <QHeaderView>
#include <QTableWidgetItem>

#include "ui_table_dlog.h"

namespace zolvane::gui::lists {

namespace {
constexpr int kNameRole = Qt::UserRole;
}

TTableDlog::TTableDlog(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TTableDlog>()) {
    m_ui->setupUi(this);
    setFixedSize(281, 264);
    QTableWidget& grid = *m_ui->TableGrid;
    grid.setFixedSize(217, 153);
    grid.setColumnCount(1);
    grid.setColumnWidth(0, 200);
    grid.horizontalHeader()->hide();
    grid.verticalHeader()->hide();
    grid.verticalHeader()->setMinimumSectionSize(15);
    grid.verticalHeader()->setDefaultSectionSize(15);
    connect(&grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { Choose(row); });
    connect(&grid, &QTableWidget::cellActivated, this, [this](int row, int) { Choose(row); });
    connect(m_ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TTableDlog::~TTableDlog() = default;

void TTableDlog::Prepare(Kind kind, const std::vector<zolvane::lists::TableEntry>& entries) {
    const bool tables = kind == Kind::Tables;
    setWindowTitle(tables ? QStringLiteral("Table Selector") : QStringLiteral("Sheet Selector"));
    m_ui->Label1->setText(
        tables ? QStringLiteral("The database you selected has more than one table.")
               : QStringLiteral("The database you selected has more than one sheet."));
    m_ui->Label2->setText(
        tables ? QStringLiteral("Double-click on the table you would like to sort:")
               : QStringLiteral("Double-click on the sheet you would like to sort:"));
    QTableWidget& grid = *m_ui->TableGrid;
    grid.clearContents();
    grid.setRowCount(static_cast<int>(entries.size()));
    for (int row = 0; row < grid.rowCount(); ++row) {
        const auto& entry = entries[static_cast<std::size_t>(row)];
        const QString name =
            QString::fromUtf8(entry.name.data(), static_cast<qsizetype>(entry.name.size()));
        auto* item =
            new QTableWidgetItem(entry.hidden ? name + QStringLiteral("  (hidden)") : name);
        item->setData(kNameRole, QByteArray::fromStdString(entry.name));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (entry.hidden) {
            item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
            QFont font = item->font();
            font.setItalic(true);
            item->setFont(font);
        }
        grid.setItem(row, 0, item);
    }
    if (grid.rowCount() > 0) grid.setCurrentCell(0, 0);
    m_chosen.reset();
}

void TTableDlog::Choose(int row) {
    const QTableWidgetItem* item = m_ui->TableGrid->item(row, 0);
    if (!item || item->text().isEmpty() || m_chosen) return;
    m_chosen = item->data(kNameRole).toByteArray().toStdString();
    accept();
}

}  // namespace zolvane::gui::lists
