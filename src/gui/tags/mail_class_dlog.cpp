#include "tags/mail_class_dlog.h"

#include <QButtonGroup>
#include <QRadioButton>

#include "settings/prefs.h"
#include "tags/capitals.h"
#include "ui_mail_class_dlog.h"

namespace zolvane::gui::tags {

using settings::PrefLine;
using zolvane::tags::MailType;
using zolvane::tags::MailTypeId;
using zolvane::tags::PeriodicalsKind;
using zolvane::tags::TagKind;

TmailclassDlog::TmailclassDlog(QWidget* parent)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::TmailclassDlog>()),
      m_types(new QButtonGroup(this)) {
    m_ui->setupUi(this);
    QFont heading = m_ui->HeadingLabel->font();
    heading.setBold(true);
    m_ui->HeadingLabel->setFont(heading);
    for (const MailType& type : zolvane::tags::MailTypes())
        m_types->addButton(Button(type.id), static_cast<int>(type.id));
    for (QLineEdit* edit : {m_ui->originCitystate, m_ui->originName, m_ui->mailerID})
        TypeInCapitals(*edit);
    connect(m_ui->OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TmailclassDlog::~TmailclassDlog() = default;

QRadioButton* TmailclassDlog::Button(MailTypeId id) const {
    return findChild<QRadioButton*>(
        QString::fromLatin1(zolvane::tags::MailTypeOf(id).name.data(),
                            static_cast<qsizetype>(zolvane::tags::MailTypeOf(id).name.size())));
}

void TmailclassDlog::Configure(TagKind kind) {
    const bool intelligent = kind == TagKind::Intelligent;
    for (const MailType& type : zolvane::tags::MailTypes())
        Button(type.id)->setVisible(!intelligent || type.intelligent);
    const std::initializer_list<QWidget*> parcels = {m_ui->FirstParcels, m_ui->StandardParcels,
                                                     m_ui->PeriodicalsParcels, m_ui->BoundParcels,
                                                     m_ui->DropShipGroup};
    for (QWidget* widget : parcels) widget->setVisible(!intelligent);
    const std::initializer_list<QWidget*> origin = {m_ui->originName, m_ui->originNameLabel,
                                                    m_ui->mailerID, m_ui->mailerIDLabel};
    for (QWidget* widget : origin) widget->setVisible(intelligent);
    adjustSize();
}

void TmailclassDlog::Preset(const settings::Prefs& prefs) {
    const auto preset = zolvane::tags::PresetFromCode(prefs.Get(PrefLine::TagMailType));
    if (preset.kind)
        (*preset.kind == PeriodicalsKind::News ? m_ui->News : m_ui->Per)->setChecked(true);
    if (preset.type) Button(*preset.type)->setChecked(true);
    m_ui->originName->setText(QString::fromLatin1(prefs.Get(PrefLine::TagMailerName)));
    m_ui->originCitystate->setText(QString::fromLatin1(prefs.Get(PrefLine::TagMailerCityState)));
    m_ui->mailerID->setText(QString::fromLatin1(prefs.Get(PrefLine::MailerId)));
}

std::optional<MailTypeId> TmailclassDlog::Checked() const {
    const int id = m_types->checkedId();
    if (id < 0) return std::nullopt;
    return static_cast<MailTypeId>(id);
}

PeriodicalsKind TmailclassDlog::Kind() const {
    return m_ui->News->isChecked() ? PeriodicalsKind::News : PeriodicalsKind::Per;
}

zolvane::tags::MailTypeForm TmailclassDlog::Form() const {
    auto bytes = [](const QLineEdit* edit) { return edit->text().toLatin1().toStdString(); };
    return {Checked(), Kind(), bytes(m_ui->originName), bytes(m_ui->originCitystate),
            bytes(m_ui->mailerID)};
}

}  // namespace zolvane::gui::tags
