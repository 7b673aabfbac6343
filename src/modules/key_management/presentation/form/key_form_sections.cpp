/*
 * Builds the sections of the key form: key, person and distribution, each a titled column with
 * header buttons and field grids. A section creates its fields with lineField and multiLineField,
 * which register a check and collect the field in a list; addGrid then lays that list out. On
 * validate the registered checks run in that same order and write to the error labels, from which
 * errorOf and firstFieldWithError read the outcome. Clicks and type-of-use choices leave as
 * signals, so the sections themselves save nothing.
 */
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
#include "modules/key_management/presentation/form_kit/key_management_form_fields.h"
#include "modules/key_management/presentation/widgets/key_dialog_fields.h"

namespace orv {

namespace {

constexpr int kHeaderButtonHeight = 36;
constexpr int kReturnDimmedOpacity = 40; // percent

} // namespace

// ---------------------------------------------------------------- parts

GrowingTextEdit::GrowingTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
    // The scroll bars are off because the height follows the text, which leaves nothing to scroll
    // to.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves on to the next field instead of putting a tab character into the text.
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Follows the layout of the document present now; a document set later would need a connection
    // of its own.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &GrowingTextEdit::fitHeight);
    fitHeight();
}

// Adds up line heights, document margins, contents margins, frame and 12 spare pixels. Three lines
// at a spacing of 16, a document margin of 4, a frame width of 1 and no contents margins give 48 +
// 8 + 0 + 2 + 12 = 70. Empty text still counts as one line.
void GrowingTextEdit::fitHeight() {
    // The plain-text layout measures its height in lines.
    const int lines = std::max(1, int(document()->documentLayout()->documentSize().height()));
    const QMargins m = contentsMargins();
    const int frame = 2 * frameWidth();
    const int height = lines * fontMetrics().lineSpacing() + int(2 * document()->documentMargin()) + m.top() +
                       m.bottom() + frame + 12;
    // Resizing can trigger another layout pass and bring control back here, so the height is set
    // just when it differs.
    if (height != this->height())
        setFixedHeight(height);
}

KeyDateBox::KeyDateBox(QWidget* parent) : QPushButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setText(QStringLiteral("-"));
    bindUi(this, [this] { restyle(); });
}

// An empty text becomes a dash, so the button stays recognizable as a field without a date.
void KeyDateBox::setDateText(const QString& text) {
    setText(text.isEmpty() ? QStringLiteral("-") : text);
}

// Dimming also disables the button, so it emits no clicks. The widget owns its effect: setting a
// new one deletes the former, so repeated calls do not pile up effects, and null removes the fade.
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
    // The first arg call fills %1 to %3 together; each later call fills the lowest marker left.
    // The calls must therefore keep this order: radius, vertical padding, horizontal padding,
    // hover colour.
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

QString KeyFormText::in(const AppLocalizations& l10n) const {
    return l10n.pick(de, en, fr, it);
}

// The title band takes all the stretch in the header row, so buttons added later stand at its
// right end. The band starts empty and gets its text through translated.
KeyFormSection::KeyFormSection(KeyFormText title, QWidget* parent) : QWidget(parent) {
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_header = new QHBoxLayout;
    m_header->setSpacing(12);
    auto* band = static_cast<QLabel*>(KeyManagementFormFields::sectionHeader(this, QString()));
    translated([band, title](const AppLocalizations& l) { band->setText(title.in(l)); });
    m_header->addWidget(band, 1);
    m_column->addLayout(m_header);
    m_column->addSpacing(10);
}

// The function is handed to bindUi and may outlive the call, so callers should capture labels by
// value and widgets that live as long as the section.
void KeyFormSection::translated(std::function<void(const AppLocalizations&)> apply) {
    bindUi(this, [this, apply = std::move(apply)] { apply(BuildContextX::l10n(this)); });
}

// The inner validator is built at the moment of the check, so the field name in the message is in
// the language then active. The closure holds this section and must not outlive it; kept in the
// section's own checks, it does not.
KeyFieldValidator KeyFormSection::requiredText(KeyFormText label) {
    return [this, label](const QString& text) {
        return KeyFormValidators::requiredSafeText(language(), label.in(BuildContextX::l10n(this)))(text);
    };
}

KeyMessageLanguage KeyFormSection::language() const {
    return KeyManagementFormFields::messageLanguage(this);
}

QPushButton* KeyFormSection::addHeaderButton(KeyFormText text, const QString& icon) {
    auto* button = new QPushButton(this);
    button->setFixedHeight(kHeaderButtonHeight);
    m_header->addWidget(button);
    bindUi(button, [button, icon, text] {
        button->setText(text.in(BuildContextX::l10n(button)));
        applyButtonStyle(button, BuildContextX::filledButtonStyle(button, UIRegion::content));
        button->setIcon(materialIcon(icon, 18, toQColor(BuildContextX::colors(button).onPrimary)));
    });
    return button;
}

// Creates the field inside a box with an error label, registers its check and appends the box to
// items. The caller must pass items to addGrid afterwards, or the box is placed in no grid. The
// order of these calls sets both the grid order and the order of validation.
QLineEdit* KeyFormSection::lineField(QList<KeyFormField>& items, KeyFormText label,
                                     const KeyFieldValidator& check) {
    auto* edit = new QLineEdit;
    KeyManagementFormFields::applyDecoration(edit, KeyManagementFormFields::decoration(this));
    const KeyDialogField box = KeyDialogField::around(this, edit);
    m_checks.append({edit, box.error, check, [edit] { return edit->text(); }});
    items.append({label, box.box});
    return edit;
}

GrowingTextEdit* KeyFormSection::multiLineField(QList<KeyFormField>& items, KeyFormText label,
                                                const KeyFieldValidator& check) {
    auto* edit = new GrowingTextEdit;
    KeyManagementFormFields::applyDecoration(edit, KeyManagementFormFields::decoration(this));
    const KeyDialogField box = KeyDialogField::around(this, edit);
    // The text is read through a closure, so validate can treat line edits and multi-line edits
    // alike although they return their text by different methods.
    m_checks.append({edit, box.error, check, [edit] { return edit->toPlainText(); }});
    // The third value gives the field the full width of the grid.
    items.append({label, box.box, true});
    return edit;
}

// Items and labels are filled in the same loop, so the texts later given to setLabels match the
// fields by position.
void KeyFormSection::addGrid(const QList<KeyFormField>& fields, bool alignLastRowEnd) {
    const AppLocalizations& now = BuildContextX::l10n(this);
    QList<ResponsiveFieldItem> items;
    QList<KeyFormText> labels;
    for (const KeyFormField& f : fields) {
        items.append({f.label.in(now), f.child, f.fullWidth});
        labels.append(f.label);
    }
    auto* grid = new ResponsiveFormGrid(items, alignLastRowEnd, this);
    m_column->addWidget(grid);
    translated([grid, labels](const AppLocalizations& l) {
        QStringList texts;
        for (const KeyFormText& label : labels)
            texts.append(label.in(l));
        grid->setLabels(texts);
    });
}

// Checks every registered field, not just up to the first bad one. The show call stands left of &&
// for that reason: with the operands swapped, the first failure would short-circuit the rest, and
// later fields would keep outdated messages.
bool KeyFormSection::validate() {
    bool valid = true;
    for (const Check& c : m_checks)
        valid = KeyDialogField::show(c.error, c.field, c.check(c.text())) && valid;
    return valid;
}

// isVisibleTo asks whether the label would show if the section did, so the answer also holds while
// the form is not on screen. A field without a registered check gives an empty string.
QString KeyFormSection::errorOf(const QWidget* field) const {
    for (const Check& c : m_checks) {
        if (c.field == field)
            return c.error->isVisibleTo(this) ? c.error->text() : QString();
    }
    return {};
}

// Goes by registration order, so the result is the topmost field in error. It reflects the last
// validate run and is null when no error shows.
QWidget* KeyFormSection::firstFieldWithError() const {
    for (const Check& c : m_checks) {
        if (c.error->isVisibleTo(this) && !c.error->text().isEmpty())
            return c.field;
    }
    return nullptr;
}

// ---------------------------------------------------------------- key

KeySection::KeySection(QWidget* parent) : KeyFormSection({u"Schlüssel", u"Key", u"Clé", u"Chiave"}, parent) {
    m_receipt = addHeaderButton(
        {u"Quittung herunterladen", u"Download receipt", u"Télécharger le reçu", u"Scarica ricevuta"},
        QStringLiteral("receipt_long"));
    m_header->addStretch(0);
    connect(m_receipt, &QPushButton::clicked, this, &KeySection::receiptRequested);
    QList<KeyFormField> items;
    m_serial = lineField(items, {u"Laufnummer", u"Serial number", u"Numéro de série", u"Numero progressivo"},
                         KeyFormValidators::serialNumber(language()));
    // The filter admits ASCII digits while typing, whereas QChar::isDigit would also accept digits
    // of other scripts. The input hint below merely suggests a keyboard and enforces nothing; the
    // number itself is checked on validate.
    m_serial->setValidator(
        new CharacterFilterValidator([](QChar c) { return c >= u'0' && c <= u'9'; }, m_serial));
    m_serial->setInputMethodHints(Qt::ImhDigitsOnly);
    m_eloLogic =
        lineField(items, KeyFormText::same(u"elo-logic"), KeyFormValidators::optionalSafeText(language()));
    m_elostar =
        lineField(items, KeyFormText::same(u"elostar"), KeyFormValidators::optionalSafeText(language()));
    addGrid(items, false);
}

void KeySection::setReceiptOffered(bool offered) {
    m_receipt->setVisible(offered);
}

// ---------------------------------------------------------------- person

bool PersonSection::isPhoneCharacter(QChar c) {
    // Lets through ASCII digits, white space and the six signs listed, so "+41 (0)" can be typed
    // and "x" cannot. It judges single characters; whether the whole is a phone number is left to
    // the validator.
    return (c >= u'0' && c <= u'9') || KeyFormValidators::isWhiteSpace(c) ||
           QStringView(u"+-/().").contains(c);
}

PersonSection::PersonSection(QWidget* parent)
    : KeyFormSection({u"Person", u"Person", u"Personne", u"Persona"}, parent) {
    m_search =
        addHeaderButton({u"Person suchen", u"Search person", u"Rechercher une personne", u"Cerca persona"},
                        QStringLiteral("person_search"));
    connect(m_search, &QPushButton::clicked, this, &PersonSection::searchRequested);
    const KeyMessageLanguage lang = language();
    QList<KeyFormField> items;
    m_salutation = lineField(items, {u"Anrede", u"Salutation", u"Civilité", u"Titolo"},
                             KeyFormValidators::optionalSafeText(lang));
    // The same label names the field in the grid and in the required-field message, so the two
    // cannot drift apart.
    const KeyFormText first{u"Vorname", u"First name", u"Prénom", u"Nome"};
    m_firstName = lineField(items, first, requiredText(first));
    const KeyFormText last{u"Name", u"Last name", u"Nom", u"Cognome"};
    m_lastName = lineField(items, last, requiredText(last));
    m_street =
        lineField(items, {u"Strasse", u"Street", u"Rue", u"Via"}, KeyFormValidators::optionalSafeText(lang));
    m_postalCodeCity = lineField(items, {u"PLZ / Ort", u"Zip / City", u"NPA / Localité", u"CAP / Località"},
                                 KeyFormValidators::optionalSafeText(lang));
    m_phone = lineField(items, {u"Telefon", u"Phone", u"Téléphone", u"Telefono"},
                        KeyFormValidators::optionalPhone(lang));
    m_mobile = lineField(items, {u"Mobil", u"Mobile", u"Mobile", u"Cellulare"},
                         KeyFormValidators::optionalPhone(lang));
    for (QLineEdit* phone : {m_phone, m_mobile}) {
        phone->setValidator(new CharacterFilterValidator(&PersonSection::isPhoneCharacter, phone));
        phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    }
    m_email =
        lineField(items, {u"E-Mail", u"Email", u"E-mail", u"E-mail"}, KeyFormValidators::optionalEmail(lang));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    addGrid(items, false);
}

// ---------------------------------------------------------------- distribution

DistributionSection::DistributionSection(QWidget* parent)
    : KeyFormSection({u"Ausgabe", u"Distribution", u"Remise", u"Consegna"}, parent) {
    m_returnKey = addHeaderButton(
        {u"Schlüsselrückgabe", u"Return key", u"Restitution de la clé", u"Restituzione chiave"},
        QStringLiteral("login"));
    connect(m_returnKey, &QPushButton::clicked, this, &DistributionSection::returnKeyRequested);
    const KeyMessageLanguage lang = language();
    QList<KeyFormField> items;
    m_function = lineField(items, {u"Funktion", u"Function", u"Fonction", u"Funzione"},
                           KeyFormValidators::optionalSafeText(lang));

    // Made directly and not through lineField, so this choice has no registered check and validate
    // passes it by. The same goes for the two date boxes.
    m_typeOfUse = new QComboBox;
    KeyManagementFormFields::applyDecoration(m_typeOfUse, KeyManagementFormFields::decoration(this));
    // Sizes the box for about eight characters instead of its longest entry, so a long type of use
    // does not widen the grid.
    m_typeOfUse->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_typeOfUse->setMinimumContentsLength(8);
    // Matches the state of no options and no selection, so a first setTypeOfUse call with just
    // that returns early.
    m_typeOfUse->setObjectName(typeOfUseIdentity(0, std::nullopt));
    translated([this](const AppLocalizations& l) {
        m_typeOfUse->setPlaceholderText(
            l.pick(u"Bitte wählen", u"Please select", u"Veuillez sélectionner", u"Seleziona"));
    });
    // activated fires on a user's choice and not on changes made in code, so filling the list is
    // not reported back as an edit. An entry without data is reported as no type of use.
    connect(m_typeOfUse, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_typeOfUse->itemData(index);
        emit typeOfUseChanged(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
    });
    items.append(
        {{u"Benutzungsart", u"Type of use", u"Type d'utilisation", u"Tipo di utilizzo"}, m_typeOfUse});

    m_depot = lineField(items, {u"Depot", u"Deposit", u"Dépôt", u"Deposito"},
                        KeyFormValidators::optionalDecimal(lang));
    m_issue = new KeyDateBox;
    connect(m_issue, &QPushButton::clicked, this, &DistributionSection::issueDateRequested);
    items.append({{u"Ausgabe", u"Issued", u"Remise", u"Consegna"}, m_issue});
    m_return = new KeyDateBox;
    // Starts dimmed, as no return date is known before setDates is called.
    m_return->setDimmed(true);
    connect(m_return, &QPushButton::clicked, this, &DistributionSection::returnDateRequested);
    items.append({{u"Rückgabe", u"Returned", u"Restitution", u"Restituzione"}, m_return});
    addGrid(items, true);
    m_column->addSpacing(10);

    QList<KeyFormField> notes;
    m_remark = multiLineField(notes, {u"Bemerkung", u"Remark", u"Remarque", u"Nota"},
                              KeyFormValidators::optionalMultiline(lang));
    m_info = multiLineField(notes, KeyFormText::same(u"Info"), KeyFormValidators::optionalMultiline(lang));
    addGrid(notes, false);
}

// Twelve options with id 5 selected give "benutzungsart_12_5"; no options and no selection give
// "benutzungsart_0_null". Names and ids of the options are not part of it, which is why
// setTypeOfUse compares the items too.
QString DistributionSection::typeOfUseIdentity(int optionCount, std::optional<qint64> selected) {
    return QStringLiteral("benutzungsart_%1_%2")
        .arg(optionCount)
        .arg(selected ? QString::number(*selected) : QStringLiteral("null"));
}

void DistributionSection::setTypeOfUse(const QList<TxtModel>& options, std::optional<qint64> selected) {
    // The items as they would read: a renamed option, or another one in
    // the place of one, refreshes them as much as a new count does.
    QList<std::pair<qint64, QString>> items;
    // An option without a name is listed by its id, for example "(ID: 7)", so it can still be
    // chosen.
    items.reserve(options.size());
    for (const TxtModel& option : options)
        items.append({option.id, option.txtName.value_or(QStringLiteral("(ID: %1)").arg(option.id))});
    const QString identity = typeOfUseIdentity(int(options.size()), selected);
    if (identity == m_typeOfUse->objectName() && items == m_typeOfUseItems)
        return;
    m_typeOfUse->setObjectName(identity);
    m_typeOfUseItems = items;
    // Keeps the combo box from announcing the passing states while it is emptied and refilled.
    const QSignalBlocker block(m_typeOfUse);
    m_typeOfUse->clear();
    int shown = -1;
    for (const auto& [id, text] : std::as_const(items)) {
        m_typeOfUse->addItem(text, QVariant::fromValue<qint64>(id));
        // An id below 1 counts as no selection. With options 3, 5 and 8 and 5 selected, shown
        // becomes 1, the index of the entry just added.
        if (selected && *selected >= 1 && id == *selected)
            shown = m_typeOfUse->count() - 1;
    }
    // An index of -1 selects nothing and leaves the placeholder showing, also when the selected id
    // is not among the options.
    m_typeOfUse->setCurrentIndex(shown);
}

// Without a return date the box stays disabled and cannot request one; the return button in the
// header remains available for that. Both texts arrive formatted, and an empty one shows as a
// dash.
void DistributionSection::setDates(const QString& issueText, const QString& returnText, bool hasReturnDate) {
    m_issue->setDateText(issueText);
    m_return->setDateText(returnText);
    m_return->setDimmed(!hasReturnDate);
}

} // namespace orv
