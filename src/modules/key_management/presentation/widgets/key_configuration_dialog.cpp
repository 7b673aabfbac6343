/*
 * Builds the form for one key set, opens it in a dialog and turns the input back into a record.
 * The constructor fills the fields from the existing record or with defaults. The category and the
 * active state are held in m_selectedCategoryId and m_isActive, and submit() reads them there
 * instead of asking the widgets. submit() checks the text fields first and builds a KeyModel only
 * when they pass, carrying over the stored values that the form does not show. The add and edit
 * functions only choose options for showKeyConfigurationDialog.
 */
#include "modules/key_management/presentation/widgets/key_configuration_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "core/components/widgets/switch_button.h"
#include "core/time/app_clock.h"
#include "modules/key_management/presentation/form_kit/key_management_form_fields.h"
#include "modules/key_management/presentation/widgets/key_dialog_fields.h"
#include "modules/key_management/services/form_kit/key_form_validators.h"
#include "shared/dialogs/widgets/app_dialog.h"

namespace orv {

namespace {

constexpr int kKeyDialogWidth = 420;

// Keeps only the digits of what was typed or pasted.
void acceptDigitsOnly(QLineEdit* edit) {
    // The hint only suggests a keyboard to input methods; the filtering is done by the handler
    // below.
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    // textEdited fires for user edits but not for setText, so the correction below does not call
    // this handler again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        QString digits;
        for (QChar c : text) {
            if (c >= u'0' && c <= u'9')
                digits.append(c);
        }
        if (digits == text)
            return;
        // Has to be worked out before setText, which moves the cursor to the end. Pasting "12-34"
        // into an empty field gives 5 characters and 4 digits, so the cursor goes from 5 to 4.
        const int cursor = edit->cursorPosition() - int(text.size() - digits.size());
        edit->setText(digits);
        edit->setCursorPosition(std::max(0, cursor));
    });
}

} // namespace

KeyConfigurationDialog::KeyConfigurationDialog(AppScope& scope, int tenantId, KeyConfigurationOptions options,
                                               const AppClock* clock, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_clock(clock) {
    setFixedWidth(kKeyDialogWidth);
    const std::optional<KeyModel>& existing = m_options.existing;
    // A new set starts active; an existing one counts as active only when the stored value is
    // exactly 1.
    m_isActive = !existing || existing->schluesselActiv == 1;
    // An id below 1 means no category. The member then stays empty, and submit() writes 0 for it.
    if (existing && existing->txtIdTyp >= 1)
        m_selectedCategoryId = existing->txtIdTyp;

    const AppLocalizations& l = BuildContextX::l10n(this);
    const KeyFieldDecoration decoration = KeyManagementFormFields::decoration(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Wraps a field with its caption and an error label, and hands the error label out so that
    // submit() can show a message there. The category box does not use it, as it has no check and
    // needs no error label.
    auto labelled = [&](const QString& label, QWidget* field, QLabel** error) {
        KeyManagementFormFields::applyDecoration(field, decoration);
        const KeyDialogField f = KeyDialogField::around(this, field);
        *error = f.error;
        return KeyManagementFormFields::labeledField(this, label, f.box, true);
    };

    m_number = new QLineEdit(existing ? existing->schluesselNummer : QString(), this);
    column->addWidget(labelled(l.pick(u"Schlüsselnummer", u"Key number", u"Numéro de clé", u"Numero chiave") +
                                   QStringLiteral(" *"),
                               m_number, &m_numberError));
    m_description = new QLineEdit(existing ? existing->schluesselBeschreibung : QString(), this);
    column->addWidget(labelled(l.pick(u"Beschreibung", u"Description", u"Description", u"Descrizione"),
                               m_description, &m_descriptionError));

    m_category = new QComboBox(this);
    KeyManagementFormFields::applyDecoration(m_category, decoration);
    m_category->setPlaceholderText(
        l.pick(u"Bitte wählen", u"Please select", u"Veuillez sélectionner", u"Seleziona"));
    // activated fires only when the user picks an item. Clearing and refilling the list in code
    // therefore leaves m_selectedCategoryId alone.
    connect(m_category, &QComboBox::activated, this,
            [this](int index) { m_selectedCategoryId = m_category->itemData(index).toLongLong(); });
    column->addWidget(KeyManagementFormFields::labeledField(
        this, l.pick(u"Kategorie", u"Category", u"Catégorie", u"Categoria"), m_category, true));

    // Hook number 0 stands for none and shows as an empty field; submit() turns the empty field
    // back into 0.
    m_hook = new QLineEdit(
        existing && existing->schluesselHaken >= 1 ? QString::number(existing->schluesselHaken) : QString(),
        this);
    m_amount =
        new QLineEdit(existing ? QString::number(existing->schluesselAnzahl) : QStringLiteral("1"), this);
    acceptDigitsOnly(m_hook);
    acceptDigitsOnly(m_amount);
    auto* numbers = new QHBoxLayout;
    numbers->setSpacing(12);
    numbers->addWidget(
        labelled(l.pick(u"Haken-Nr.", u"Hook no.", u"N° de crochet", u"N. gancio"), m_hook, &m_hookError), 1);
    numbers->addWidget(labelled(l.pick(u"Anzahl", u"Amount", u"Nombre", u"Quantità") + QStringLiteral(" *"),
                                m_amount, &m_amountError),
                       1);
    column->addLayout(numbers);

    m_remark = new QPlainTextEdit(existing ? existing->schluesselBemerkung : QString(), this);
    const int line = m_remark->fontMetrics().lineSpacing();
    // The box is between two and four text lines high, plus 16 pixels. With a line spacing of 15
    // that is 46 to 76 pixels.
    m_remark->setMinimumHeight(2 * line + 16);
    m_remark->setMaximumHeight(4 * line + 16);
    column->addWidget(
        labelled(l.pick(u"Bemerkung", u"Remark", u"Remarque", u"Nota"), m_remark, &m_remarkError));

    if (m_options.showActiveSwitch) {
        m_active = new SwitchButton(this);
        m_active->setValue(m_isActive);
        // An inactive set can always be switched on; an active one off only
        // when the caller allows it.
        m_active->setEnabled(m_options.canDeactivate || !existing || existing->schluesselActiv != 1);
        // Keeps the member that submit() reads and the value the switch shows in step.
        connect(m_active, &SwitchButton::toggleRequested, this, [this](bool value) {
            m_isActive = value;
            m_active->setValue(value);
        });
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(l.pick(u"Aktiv", u"Active", u"Actif", u"Attivo"), this);
        row->addWidget(label);
        row->addStretch(1);
        row->addWidget(m_active);
        column->addLayout(row);
    }

    setTabOrder(m_number, m_description);
    setTabOrder(m_description, m_category);
    setTabOrder(m_category, m_hook);
    setTabOrder(m_hook, m_amount);
    setTabOrder(m_amount, m_remark);

    // The options may arrive after the form is shown: the direct call below covers those already
    // loaded, the signal those that come or change later.
    m_categories = scope.watch(keyTxtOptionsProvider, KeyTxtOptionsKey{tenantId, KeyTxtKind::keyCategory});
    if (m_categories)
        connect(m_categories.get(), &StateHolder::changed, this, &KeyConfigurationDialog::fillCategories);
    fillCategories();
}

void KeyConfigurationDialog::fillCategories() {
    // Clearing drops the box's current item but not m_selectedCategoryId, from which the selection
    // is restored at the end. Until the options have a value the list stays empty.
    m_category->clear();
    if (m_categories && m_categories->state().hasValue()) {
        for (const TxtModel& option : m_categories->state().value())
            m_category->addItem(option.txtName.value_or(QStringLiteral("(ID: %1)").arg(option.id)),
                                option.id);
    }
    // A stored id without an item shows the hint and is kept.
    m_category->setCurrentIndex(m_selectedCategoryId ? m_category->findData(*m_selectedCategoryId) : -1);
}

// Runs the general integer check first, then the minimum. With a minimum of 3, "2" gets the
// message with 3 filled in and "3" passes. The method only returns the message; submit() puts it
// on screen.
std::optional<QString> KeyConfigurationDialog::validateAmount(const QString& text) const {
    const auto language = KeyManagementFormFields::messageLanguage(this);
    if (std::optional<QString> message = KeyFormValidators::optionalInteger(language)(text))
        return message;
    bool ok = false;
    const qint64 amount = text.trimmed().toLongLong(&ok);
    // A configured minimum of 0 or less is raised to 1, so an amount of "0" is refused in any
    // case.
    const int minimum = std::max(1, m_options.minimumAmount);
    // Text that does not parse as a number, such as an empty one, leaves ok false and ends in the
    // minimum message too.
    if (ok && amount >= minimum)
        return std::nullopt;
    return BuildContextX::l10n(this)
        .pick(u"Bitte mindestens %1 eingeben", u"Please enter at least %1", u"Veuillez saisir au moins %1",
              u"Inserisci almeno %1")
        .arg(minimum);
}

std::optional<KeyModel> KeyConfigurationDialog::submit() {
    const AppLocalizations& l = BuildContextX::l10n(this);
    const auto language = KeyManagementFormFields::messageLanguage(this);
    // The results are joined with &=, which evaluates its right side even when valid is already
    // false. With && the checks would stop at the first bad field, and the later fields would not
    // get their messages in the same pass.
    bool valid =
        KeyDialogField::show(m_numberError, m_number,
                             KeyFormValidators::requiredSafeText(
                                 language, l.pick(u"Schlüsselnummer", u"Key number", u"Numéro de clé",
                                                  u"Numero chiave"))(m_number->text()));
    valid &= KeyDialogField::show(m_descriptionError, m_description,
                                  KeyFormValidators::optionalSafeText(language)(m_description->text()));
    valid &= KeyDialogField::show(m_hookError, m_hook,
                                  KeyFormValidators::optionalInteger(language)(m_hook->text()));
    valid &= KeyDialogField::show(m_amountError, m_amount, validateAmount(m_amount->text()));
    valid &= KeyDialogField::show(m_remarkError, m_remark,
                                  KeyFormValidators::optionalMultiline(language)(m_remark->toPlainText()));
    if (!valid)
        return std::nullopt;

    const std::optional<KeyModel>& existing = m_options.existing;
    bool ok = false;
    // Trims and parses just as validateAmount does, so an amount accepted there gives the same
    // number here.
    const qint64 amount = m_amount->text().trimmed().toLongLong(&ok);
    KeyModel key;
    // An edited record keeps its id; a new one takes the current time in milliseconds.
    key.schluesselId =
        existing ? existing->schluesselId : AppClock::orCurrent(m_clock).now().toMSecsSinceEpoch();
    // toLongLong returns 0 for empty text, which is the value for no hook number.
    key.schluesselHaken = m_hook->text().trimmed().toLongLong();
    key.schluesselNummer = m_number->text().trimmed();
    key.schluesselBeschreibung = m_description->text().trimmed();
    // 0 is the stored form of no category, matching the test for at least 1 in the constructor.
    key.txtIdTyp = m_selectedCategoryId.value_or(0);
    key.pfarreiId = existing ? existing->pfarreiId : 0;
    // Without the switch the stored value is passed on as it is. Going through m_isActive would
    // turn any value other than 1 into 0.
    if (m_options.showActiveSwitch)
        key.schluesselActiv = m_isActive ? 1 : 0;
    else
        key.schluesselActiv = existing ? existing->schluesselActiv : 1;
    key.schluesselAnzahl = ok ? amount : 1;
    key.schluesselBemerkung = m_remark->toPlainText().trimmed();
    // The form does not show these two values, so an edit has to copy them or they would be lost
    // from the returned record.
    key.ts = existing ? existing->ts : std::nullopt;
    key.schluesselDelete = existing ? existing->schluesselDelete : 0;
    return key;
}

void showKeyConfigurationDialog(QWidget* context, AppScope& scope, int tenantId,
                                KeyConfigurationOptions options, Callback<std::optional<KeyModel>> done,
                                const AppClock* clock) {
    const AppLocalizations& l = BuildContextX::l10n(context);
    // Read before options is moved into the body below, since the title depends on it.
    const bool isNew = !options.existing;
    auto* body = new KeyConfigurationDialog(scope, tenantId, std::move(options), clock);
    auto* dialog = new AppDialog(
        context, AppDialog::Params{.title = isNew ? l.pick(u"Schlüssel erfassen", u"Create key",
                                                           u"Créer une clé", u"Crea chiave")
                                                  : l.pick(u"Schlüssel bearbeiten", u"Edit key",
                                                           u"Modifier la clé", u"Modifica chiave")});
    dialog->setBody(body);
    dialog->setInitialFocus(body->numberEdit());
    openDialogForAnswer<KeyModel>(
        dialog, context,
        [body](const AppDialogHandle<KeyModel>& handle) {
            // The actions hold the body through a QPointer, which becomes null if the widget is
            // destroyed first, instead of a dangling pointer.
            return keyDialogSaveActions<KeyModel>(handle, QPointer<KeyConfigurationDialog>(body));
        },
        std::move(done));
}

void showAddKeyDialog(QWidget* context, AppScope& scope, int tenantId, Callback<std::optional<KeyModel>> done,
                      const AppClock* clock) {
    // Leaving existing unset is what makes this a new set, with empty fields, an amount of 1 and
    // the create title.
    showKeyConfigurationDialog(context, scope, tenantId, {.showActiveSwitch = false}, std::move(done), clock);
}

void showEditKeyDialog(QWidget* context, AppScope& scope, int tenantId, const KeyModel& key, int minimum,
                       Callback<std::optional<KeyModel>> done) {
    // No clock is passed, because an existing record keeps its id and needs no temporary one.
    showKeyConfigurationDialog(context, scope, tenantId,
                               {.existing = key, .minimumAmount = minimum, .showActiveSwitch = false},
                               std::move(done));
}

} // namespace orv
