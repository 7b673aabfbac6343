/*
 * Lets the user enter or edit one text option through three fields: label, short label and sort
 * order. The constructor builds the fields and fills them from an existing option, if there is
 * one. On save, submit checks all fields and either shows their messages or returns the finished
 * TxtModel, which travels through the dialog handle to the caller's callback.
 */
#include "modules/key_management/presentation/widgets/txt_configuration_dialog.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "modules/key_management/presentation/form_kit/character_filter_validator.h"
#include "modules/key_management/presentation/form_kit/key_management_form_fields.h"
#include "modules/key_management/presentation/widgets/key_dialog_fields.h"
#include "modules/key_management/services/form_kit/key_form_validators.h"
#include "modules/key_management/services/txt_option_form.h"

namespace orv {

TxtConfigurationDialog::TxtConfigurationDialog(QString kind, std::optional<TxtModel> existing,
                                               QWidget* parent)
    : QWidget(parent), m_kind(std::move(kind)), m_existing(std::move(existing)) {
    const AppLocalizations& l = BuildContextX::l10n(this);
    setFixedWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const KeyFieldDecoration decoration = KeyManagementFormFields::decoration(this);
    // Takes the member pointers by reference, so one call creates a field with its error label,
    // stores both in the members and adds the row to the column.
    const auto field = [&](const QString& label, QLineEdit*& edit, QLabel*& error) {
        edit = new QLineEdit;
        KeyManagementFormFields::applyDecoration(edit, decoration);
        const KeyDialogField f = KeyDialogField::around(this, edit);
        error = f.error;
        column->addWidget(KeyManagementFormFields::labeledField(this, label, f.box, true));
    };
    field(l.pick(u"Bezeichnung", u"Label", u"Désignation", u"Denominazione") + QStringLiteral(" *"), m_name,
          m_nameError);
    field(l.pick(u"Kurzbezeichnung", u"Short label", u"Désignation courte", u"Denominazione breve"),
          m_shortTerm, m_shortTermError);
    field(l.pick(u"Sortierung", u"Sort order", u"Tri", u"Ordinamento"), m_sort, m_sortError);
    // The filter accepts only the characters 0 to 9, which is narrower than QChar::isDigit, as
    // that also takes digits of other scripts. A minus sign is not accepted either.
    m_sort->setValidator(
        new CharacterFilterValidator([](QChar c) { return c >= u'0' && c <= u'9'; }, m_sort));
    // This is only a hint to on-screen keyboards and restricts nothing, so it does not replace the
    // validator.
    m_sort->setInputMethodHints(Qt::ImhDigitsOnly);
    // Return moves from field to field. The empty qOverload picks setFocus without arguments, as
    // an overload with a focus reason exists too.
    connect(m_name, &QLineEdit::returnPressed, m_shortTerm, qOverload<>(&QWidget::setFocus));
    connect(m_shortTerm, &QLineEdit::returnPressed, m_sort, qOverload<>(&QWidget::setFocus));
    if (m_existing) {
        m_name->setText(m_existing->txtName.value_or(QString()));
        m_shortTerm->setText(m_existing->txtShortTerm.value_or(QString()));
        // A missing sort order leaves the field empty instead of showing 0, so it stays distinct
        // from a real 0.
        if (m_existing->txtSort)
            m_sort->setText(QString::number(*m_existing->txtSort));
    }
}

// Returns nothing as long as one field fails; the messages shown then tell the user what to
// correct.
std::optional<TxtModel> TxtConfigurationDialog::submit() {
    const KeyMessageLanguage language = KeyManagementFormFields::messageLanguage(this);
    const QString nameLabel =
        BuildContextX::l10n(this).pick(u"Bezeichnung", u"Label", u"Désignation", u"Denominazione");
    bool valid = KeyDialogField::show(
        m_nameError, m_name, KeyFormValidators::requiredSafeText(language, nameLabel)(m_name->text()));
    // The check stands to the left of && valid on purpose. The other way round, a failed label
    // would cut the expression short, and this field's message would be neither shown nor cleared.
    valid = KeyDialogField::show(m_shortTermError, m_shortTerm,
                                 KeyFormValidators::optionalSafeText(language)(m_shortTerm->text())) &&
            valid;
    valid = KeyDialogField::show(m_sortError, m_sort,
                                 KeyFormValidators::optionalInteger(language)(m_sort->text())) &&
            valid;
    if (!valid)
        return std::nullopt;
    return txtOptionFromDialog(m_existing, m_kind, m_name->text(), m_shortTerm->text(), m_sort->text());
}

void showTxtConfigurationDialog(QWidget* context, const QString& itemLabel, const QString& kind,
                                const std::optional<TxtModel>& existing,
                                Callback<std::optional<TxtModel>> done) {
    const AppLocalizations& l = BuildContextX::l10n(context);
    auto* body = new TxtConfigurationDialog(kind, existing);
    // The item label is put into a whole phrase per language, because its place differs: it comes
    // first in German and last in the other three.
    const QString title =
        existing ? l.pick(u"%1 bearbeiten", u"Edit %1", u"Modifier %1", u"Modifica %1").arg(itemLabel)
                 : l.pick(u"%1 erfassen", u"Create %1", u"Créer %1", u"Crea %1").arg(itemLabel);
    auto* dialog = new AppDialog(context, AppDialog::Params{.title = title});
    dialog->setBody(body);
    dialog->setInitialFocus(body->nameEdit());
    openDialogForAnswer<TxtModel>(
        dialog, context,
        [body](const AppDialogHandle<TxtModel>& handle) {
            // The save action gets the body as a QPointer, which turns null if the body is
            // destroyed first.
            return keyDialogSaveActions<TxtModel>(handle, QPointer<TxtConfigurationDialog>(body));
        },
        std::move(done));
}

} // namespace orv
