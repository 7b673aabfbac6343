#include "modules/key_management/presentation/form/key_form_sections.h"

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "modules/key_management/form_kit/widgets/key_management_form_fields.h"
#include "modules/key_management/presentation/widgets/key_dialog_fields.h"

namespace orv {

namespace {

constexpr int kHeaderButtonHeight = 36;
constexpr int kReturnDimmedOpacity = 40; // percent

} // namespace

// ---------------------------------------------------------------- parts

CharacterFilterValidator::CharacterFilterValidator(std::function<bool(QChar)> allowed, QObject* parent)
    : QValidator(parent), m_allowed(std::move(allowed)) {}

QValidator::State CharacterFilterValidator::validate(QString& input, int& pos) const {
    QString kept;
    kept.reserve(input.size());
    int newPos = 0;
    for (int i = 0; i < input.size(); ++i) {
        if (m_allowed(input.at(i))) {
            kept.append(input.at(i));
            if (i < pos)
                ++newPos;
        }
    }
    input = kept;
    pos = newPos;
    return Acceptable;
}

GrowingTextEdit::GrowingTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &GrowingTextEdit::fitHeight);
    fitHeight();
}

void GrowingTextEdit::fitHeight() {
    // The plain-text layout measures its height in lines.
    const int lines = std::max(1, int(document()->documentLayout()->documentSize().height()));
    const QMargins m = contentsMargins();
    const int frame = 2 * frameWidth();
    const int height = lines * fontMetrics().lineSpacing() + int(2 * document()->documentMargin()) + m.top() +
                       m.bottom() + frame + 12;
    if (height != this->height())
        setFixedHeight(height);
}

KeyDateBox::KeyDateBox(QWidget* parent) : QPushButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setText(QStringLiteral("-"));
    bindUi(this, [this] { restyle(); });
}

void KeyDateBox::setDateText(const QString& text) {
    setText(text.isEmpty() ? QStringLiteral("-") : text);
}

void KeyDateBox::setDimmed(bool dimmed) {
    m_dimmed = dimmed;
    setEnabled(!dimmed);
    if (dimmed) {
        auto* effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(kReturnDimmedOpacity / 100.0);
        setGraphicsEffect(effect);
    } else {
        setGraphicsEffect(nullptr);
    }
}

void KeyDateBox::restyle() {
    const KeyFieldDecoration d = KeyManagementFormFields::decoration(this);
    const ColorScheme& c = BuildContextX::colors(this);
    setStyleSheet(QStringLiteral("QPushButton { text-align: left; background-color: %1; color: %2;"
                                 " border: 1px solid %3; border-radius: %4px; padding: %5px %6px; }"
                                 "QPushButton:hover { background-color: %7; }")
                      .arg(cssColor(d.fill), cssColor(c.onSurface), cssColor(d.border))
                      .arg(d.cornerRadius)
                      .arg(d.paddingVertical)
                      .arg(d.paddingHorizontal)
                      .arg(cssColor(c.surfaceContainerHigh)));
}

// ---------------------------------------------------------------- section

KeyFormSection::KeyFormSection(const QString& title, QWidget* parent) : QWidget(parent) {
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_header = new QHBoxLayout;
    m_header->setSpacing(12);
    m_header->addWidget(KeyManagementFormFields::sectionHeader(this, title), 1);
    m_column->addLayout(m_header);
    m_column->addSpacing(10);
}

KeyMessageLanguage KeyFormSection::language() const {
    return KeyManagementFormFields::messageLanguage(this);
}

QPushButton* KeyFormSection::addHeaderButton(const QString& text, const QString& icon) {
    auto* button = new QPushButton(text, this);
    button->setFixedHeight(kHeaderButtonHeight);
    m_header->addWidget(button);
    bindUi(button, [button, icon] {
        applyButtonStyle(button, BuildContextX::filledButtonStyle(button, UIRegion::content));
        button->setIcon(materialIcon(icon, 18, toQColor(BuildContextX::colors(button).onPrimary)));
    });
    return button;
}

QLineEdit* KeyFormSection::lineField(QList<ResponsiveFieldItem>& items, const QString& label,
                                     const KeyFieldValidator& check) {
    auto* edit = new QLineEdit;
    KeyManagementFormFields::applyDecoration(edit, KeyManagementFormFields::decoration(this));
    const KeyDialogField box = KeyDialogField::around(this, edit);
    m_checks.append({edit, box.error, check, [edit] { return edit->text(); }});
    items.append({label, box.box});
    return edit;
}

GrowingTextEdit* KeyFormSection::multiLineField(QList<ResponsiveFieldItem>& items, const QString& label,
                                                const KeyFieldValidator& check) {
    auto* edit = new GrowingTextEdit;
    KeyManagementFormFields::applyDecoration(edit, KeyManagementFormFields::decoration(this));
    const KeyDialogField box = KeyDialogField::around(this, edit);
    m_checks.append({edit, box.error, check, [edit] { return edit->toPlainText(); }});
    items.append({label, box.box, true});
    return edit;
}

bool KeyFormSection::validate() {
    bool valid = true;
    for (const Check& c : m_checks)
        valid = KeyDialogField::show(c.error, c.field, c.check(c.text())) && valid;
    return valid;
}

QString KeyFormSection::errorOf(const QWidget* field) const {
    for (const Check& c : m_checks) {
        if (c.field == field)
            return c.error->isVisibleTo(this) ? c.error->text() : QString();
    }
    return {};
}

// ---------------------------------------------------------------- key

KeySection::KeySection(QWidget* parent)
    : KeyFormSection(BuildContextX::l10n(parent).pick(u"Schlüssel", u"Key", u"Clé", u"Chiave"), parent) {
    const AppLocalizations& l = BuildContextX::l10n(this);
    m_receipt = addHeaderButton(
        l.pick(u"Quittung herunterladen", u"Download receipt", u"Télécharger le reçu", u"Scarica ricevuta"),
        QStringLiteral("receipt_long"));
    m_header->addStretch(0);
    connect(m_receipt, &QPushButton::clicked, this, &KeySection::receiptRequested);
    QList<ResponsiveFieldItem> items;
    m_serial =
        lineField(items, l.pick(u"Laufnummer", u"Serial number", u"Numéro de série", u"Numero progressivo"),
                  KeyFormValidators::serialNumber(language()));
    m_serial->setValidator(
        new CharacterFilterValidator([](QChar c) { return c >= u'0' && c <= u'9'; }, m_serial));
    m_serial->setInputMethodHints(Qt::ImhDigitsOnly);
    m_eloLogic =
        lineField(items, QStringLiteral("elo-logic"), KeyFormValidators::optionalSafeText(language()));
    m_elostar = lineField(items, QStringLiteral("elostar"), KeyFormValidators::optionalSafeText(language()));
    m_column->addWidget(new ResponsiveFormGrid(items, false, this));
}

void KeySection::setReceiptOffered(bool offered) {
    m_receipt->setVisible(offered);
}

// ---------------------------------------------------------------- person

bool PersonSection::isPhoneCharacter(QChar c) {
    return (c >= u'0' && c <= u'9') || KeyFormValidators::isWhiteSpace(c) ||
           QStringView(u"+-/().").contains(c);
}

PersonSection::PersonSection(QWidget* parent)
    : KeyFormSection(BuildContextX::l10n(parent).pick(u"Person", u"Person", u"Personne", u"Persona"),
                     parent) {
    const AppLocalizations& l = BuildContextX::l10n(this);
    m_search = addHeaderButton(
        l.pick(u"Person suchen", u"Search person", u"Rechercher une personne", u"Cerca persona"),
        QStringLiteral("person_search"));
    connect(m_search, &QPushButton::clicked, this, &PersonSection::searchRequested);
    const KeyMessageLanguage lang = language();
    QList<ResponsiveFieldItem> items;
    m_salutation = lineField(items, l.pick(u"Anrede", u"Salutation", u"Civilité", u"Titolo"),
                             KeyFormValidators::optionalSafeText(lang));
    const QString first = l.pick(u"Vorname", u"First name", u"Prénom", u"Nome");
    m_firstName = lineField(items, first, KeyFormValidators::requiredSafeText(lang, first));
    const QString last = l.pick(u"Name", u"Last name", u"Nom", u"Cognome");
    m_lastName = lineField(items, last, KeyFormValidators::requiredSafeText(lang, last));
    m_street = lineField(items, l.pick(u"Strasse", u"Street", u"Rue", u"Via"),
                         KeyFormValidators::optionalSafeText(lang));
    m_postalCodeCity =
        lineField(items, l.pick(u"PLZ / Ort", u"Zip / City", u"NPA / Localité", u"CAP / Località"),
                  KeyFormValidators::optionalSafeText(lang));
    m_phone = lineField(items, l.pick(u"Telefon", u"Phone", u"Téléphone", u"Telefono"),
                        KeyFormValidators::optionalPhone(lang));
    m_mobile = lineField(items, l.pick(u"Mobil", u"Mobile", u"Mobile", u"Cellulare"),
                         KeyFormValidators::optionalPhone(lang));
    for (QLineEdit* phone : {m_phone, m_mobile}) {
        phone->setValidator(new CharacterFilterValidator(&PersonSection::isPhoneCharacter, phone));
        phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    }
    m_email = lineField(items, l.pick(u"E-Mail", u"Email", u"E-mail", u"E-mail"),
                        KeyFormValidators::optionalEmail(lang));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_column->addWidget(new ResponsiveFormGrid(items, false, this));
}

// ---------------------------------------------------------------- distribution

DistributionSection::DistributionSection(QWidget* parent)
    : KeyFormSection(BuildContextX::l10n(parent).pick(u"Ausgabe", u"Distribution", u"Remise", u"Consegna"),
                     parent) {
    const AppLocalizations& l = BuildContextX::l10n(this);
    m_returnKey = addHeaderButton(
        l.pick(u"Schlüsselrückgabe", u"Return key", u"Restitution de la clé", u"Restituzione chiave"),
        QStringLiteral("login"));
    connect(m_returnKey, &QPushButton::clicked, this, &DistributionSection::returnKeyRequested);
    const KeyMessageLanguage lang = language();
    QList<ResponsiveFieldItem> items;
    m_function = lineField(items, l.pick(u"Funktion", u"Function", u"Fonction", u"Funzione"),
                           KeyFormValidators::optionalSafeText(lang));

    m_typeOfUse = new QComboBox;
    const KeyFieldDecoration hint = KeyManagementFormFields::decoration(
        this, l.pick(u"Bitte wählen", u"Please select", u"Veuillez sélectionner", u"Seleziona"));
    KeyManagementFormFields::applyDecoration(m_typeOfUse, hint);
    m_typeOfUse->setPlaceholderText(hint.hint);
    m_typeOfUse->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_typeOfUse->setMinimumContentsLength(8);
    m_typeOfUse->setObjectName(typeOfUseIdentity(0, std::nullopt));
    connect(m_typeOfUse, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_typeOfUse->itemData(index);
        emit typeOfUseChanged(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
    });
    items.append(
        {l.pick(u"Benutzungsart", u"Type of use", u"Type d'utilisation", u"Tipo di utilizzo"), m_typeOfUse});

    m_depot = lineField(items, l.pick(u"Depot", u"Deposit", u"Dépôt", u"Deposito"),
                        KeyFormValidators::optionalDecimal(lang));
    m_issue = new KeyDateBox;
    connect(m_issue, &QPushButton::clicked, this, &DistributionSection::issueDateRequested);
    items.append({l.pick(u"Ausgabe", u"Issued", u"Remise", u"Consegna"), m_issue});
    m_return = new KeyDateBox;
    m_return->setDimmed(true);
    connect(m_return, &QPushButton::clicked, this, &DistributionSection::returnDateRequested);
    items.append({l.pick(u"Rückgabe", u"Returned", u"Restitution", u"Restituzione"), m_return});
    m_column->addWidget(new ResponsiveFormGrid(items, true, this));
    m_column->addSpacing(10);

    QList<ResponsiveFieldItem> notes;
    m_remark = multiLineField(notes, l.pick(u"Bemerkung", u"Remark", u"Remarque", u"Nota"),
                              KeyFormValidators::optionalMultiline(lang));
    m_info = multiLineField(notes, QStringLiteral("Info"), KeyFormValidators::optionalMultiline(lang));
    m_column->addWidget(new ResponsiveFormGrid(notes, false, this));
}

QString DistributionSection::typeOfUseIdentity(int optionCount, std::optional<qint64> selected) {
    return QStringLiteral("benutzungsart_%1_%2")
        .arg(optionCount)
        .arg(selected ? QString::number(*selected) : QStringLiteral("null"));
}

void DistributionSection::setTypeOfUse(const QList<TxtModel>& options, std::optional<qint64> selected) {
    // The items as they would read: a renamed option, or another one in
    // the place of one, refreshes them as much as a new count does.
    QList<std::pair<qint64, QString>> items;
    items.reserve(options.size());
    for (const TxtModel& option : options)
        items.append({option.id, option.txtName.value_or(QStringLiteral("(ID: %1)").arg(option.id))});
    const QString identity = typeOfUseIdentity(int(options.size()), selected);
    if (identity == m_typeOfUse->objectName() && items == m_typeOfUseItems)
        return;
    m_typeOfUse->setObjectName(identity);
    m_typeOfUseItems = items;
    const QSignalBlocker block(m_typeOfUse);
    m_typeOfUse->clear();
    int shown = -1;
    for (const auto& [id, text] : std::as_const(items)) {
        m_typeOfUse->addItem(text, QVariant::fromValue<qint64>(id));
        if (selected && *selected >= 1 && id == *selected)
            shown = m_typeOfUse->count() - 1;
    }
    m_typeOfUse->setCurrentIndex(shown);
}

void DistributionSection::setDates(const QString& issueText, const QString& returnText, bool hasReturnDate) {
    m_issue->setDateText(issueText);
    m_return->setDateText(returnText);
    m_return->setDimmed(!hasReturnDate);
}

} // namespace orv
