/*
 * Asks the user for the kind of a blank office document and then for its name, in two dialogs that
 * open one after the other. The first step lists the kinds as tappable rows, and its answer opens
 * the second, which checks the typed name before it closes. The chosen kind travels along in the
 * callback between the steps, so no state outlives a run. An answer of none at either step ends
 * the run and reaches the caller as none.
 */
#include "modules/document/presentation/dialogs/empty_office_document_dialogs.h"

#include <memory>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/components/widgets/app_text_field.h"
#include "core/components/widgets/list_tile_row.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "modules/document/services/helpers/file_name_validator_helper.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "shared/dialogs/widgets/question_dialogs.h"

namespace orv {

namespace {

// The caption is UTF-16 and the icon name Latin-1, matching the two QString conversions used when
// the rows are built.
struct TypeEntry {
    const char16_t* caption;
    const char* icon;
    OfficeDocumentType type;
};

// The rows appear in this order, and an entry added here gets its row without further code.
constexpr TypeEntry kTypeEntries[] = {
    {u"Word", "description", OfficeDocumentType::word},
    {u"Excel", "table_chart", OfficeDocumentType::excel},
    {u"PowerPoint", "slideshow", OfficeDocumentType::powerpoint},
};

} // namespace

// All texts are settled before the first dialog opens, so the second step needs only the copies
// its callback holds.
void EmptyOfficeDocumentDialog::show(QWidget* screen,
                                     Callback<std::optional<EmptyOfficeDocumentDialogResult>> done,
                                     const EmptyOfficeDocumentDialogTexts& texts) {
    const AppLocalizations& l10n = BuildContextX::l10n(screen);
    const QString typeTitle = texts.typeTitle.value_or(
        l10n.pick(u"Dokumenttyp auswählen", u"Select document type", u"Sélectionner le type de document",
                  u"Seleziona tipo di documento"));
    const QString nameTitle = texts.nameTitle.value_or(
        l10n.pick(u"Dokumentname", u"Document name", u"Nom du document", u"Nome documento"));
    const QString nameLabel = texts.nameLabel.value_or(l10n.pick(u"Name", u"Name", u"Nom", u"Nome"));
    // The screen may be destroyed while the first dialog is open. The second step then has no
    // parent to open over, and done is not called.
    QPointer<QWidget> caller(screen);
    EmptyOfficeDocumentTypeDialog::show(
        screen, typeTitle,
        [caller, nameTitle, nameLabel, done = std::move(done)](std::optional<OfficeDocumentType> type) {
            if (!caller)
                return;
            if (!type) {
                done(std::nullopt);
                return;
            }
            // The label comes before the title in this signature. Both are strings, so the
            // compiler would not notice a swap.
            EmptyOfficeDocumentNameDialog::show(
                caller, nameLabel, nameTitle, *type, [type, done](std::optional<QString> name) {
                    // Checked again here, so the result keeps its promise of a trimmed, non-empty
                    // name whatever the name dialog hands over.
                    if (!name || name->trimmed().isEmpty())
                        done(std::nullopt);
                    else
                        done(EmptyOfficeDocumentDialogResult{*type, name->trimmed()});
                });
        });
}

void EmptyOfficeDocumentTypeDialog::show(QWidget* screen, const QString& title,
                                         Callback<std::optional<OfficeDocumentType>> done) {
    // Without a screen no dialog opens and done is not called.
    if (!screen)
        return;
    auto* dialog = new AppDialog(screen, AppDialog::Params{AppDialog::Look::alert, title, true, false});
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // Shared between the rows, which write it, and the finished handler, which reads it after this
    // function has returned. It stays none until a row is tapped.
    auto answer = std::make_shared<std::optional<OfficeDocumentType>>();
    QPointer<AppDialog> guard(dialog);
    for (const TypeEntry& entry : kTypeEntries) {
        auto* row = new ListTileRow(ListTileRow::Params{
            .region = UIRegion::dialog,
            .leadingKind = AppLeadingKind::icon,
            .icon = materialIcon(QString::fromLatin1(entry.icon), ListTileRow::kIconSize,
                                 toQColor(BuildContextX::colors(screen).onSurfaceVariant)),
            .title = QString::fromUtf16(entry.caption),
            .onTap =
                [guard, answer, type = entry.type] {
                    // A tap that arrives while the dialog is already closing must not replace the
                    // answer given first.
                    if (!guard || guard->isClosing())
                        return;
                    *answer = type;
                    // The answer has to be stored before this call, because the finished handler
                    // reads it.
                    guard->accept();
                },
        });
        column->addWidget(row);
    }
    dialog->setBody(body);
    // A way out that does not need a click beside the dialog.
    QPushButton* cancel = makeDialogButton(
        BuildContextX::l10n(screen).pick(u"Abbrechen", u"Cancel", u"Annuler", u"Annulla"), ButtonKind::text);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [guard] {
        if (guard && !guard->isClosing())
            guard->reject();
    });
    dialog->setActions({cancel});
    // With screen as the context, Qt drops this handler when the screen is destroyed, so done
    // cannot run afterwards. Any result other than Accepted gives none.
    QObject::connect(dialog, &AppDialog::finished, screen, [answer, done = std::move(done)](int result) {
        if (done)
            done(result == AppDialog::Accepted ? *answer : std::nullopt);
    });
    dialog->open();
}

void EmptyOfficeDocumentNameDialog::show(QWidget* screen, const QString& label, const QString& title,
                                         OfficeDocumentType type, Callback<std::optional<QString>> done) {
    const AppLocalizations& l10n = BuildContextX::l10n(screen);
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* field = new AppTextField(label, body);
    field->setObjectName(QStringLiteral("documentNameField"));
    auto* suffix = new QLabel(officeDocumentExtension(type), body);
    suffix->setObjectName(QStringLiteral("documentNameSuffix"));
    bindUi(suffix, [suffix] {
        applyTextStyle(suffix, BuildContextX::textStyle(suffix, UITextRole::body, UIRegion::dialog));
    });
    row->addWidget(field, 1);
    // Aligned to the top with a fixed margin, the extension keeps its height beside the input even
    // if the field grows taller.
    row->addWidget(suffix, 0, Qt::AlignTop);
    suffix->setContentsMargins(0, 14, 0, 0);
    QLineEdit* edit = field->lineEdit();
    const QString cancelLabel = l10n.pick(u"Abbrechen", u"Cancel", u"Annuler", u"Annulla");
    const QString createLabel = l10n.pick(u"Erstellen", u"Create", u"Créer", u"Crea");
    auto* dialog = new AppDialog(screen, AppDialog::Params{AppDialog::Look::alert, title, true, false});
    dialog->setBody(body);
    dialog->setInitialFocus(edit);
    openDialogForAnswer<QString>(
        dialog, screen,
        [field, edit, cancelLabel, createLabel](const AppDialogHandle<QString>& handle) {
            // Only the first submit or cancel that ends the dialog counts.
            auto ended = std::make_shared<bool>(false);
            // Starts with the field's present text, so Create submits the right value even before
            // the first edit.
            auto kept = std::make_shared<QString>(field->text());
            QObject::connect(field, &AppTextField::textChanged, [kept, field](const QString& text) {
                *kept = text;
                // An error belongs to the name that was refused, so the next edit removes it.
                field->setErrorText(QString());
            });
            // Shared by the Create button and the field's own submit. "  Plan " is checked and
            // returned as "Plan", while "   " skips the check and dismisses the dialog.
            const auto submit = [ended, edit, field, handle](const QString& text) {
                if (*ended)
                    return;
                const QString trimmed = text.trimmed();
                if (!trimmed.isEmpty()) {
                    const FileNameValidationResult check = FileNameValidatorHelper::validate(trimmed);
                    if (!check.isValid()) {
                        // Returning here leaves ended false, so the user can correct the name and
                        // submit again.
                        field->setErrorText(
                            fileNameValidationErrorText(*check.error(), BuildContextX::l10n(field)));
                        return;
                    }
                }
                *ended = true;
                // ended is already true at this point, so a further submit set off by the loss of
                // focus would return at once.
                edit->clearFocus();
                if (trimmed.isEmpty())
                    handle.dismiss();
                else
                    handle.close(trimmed);
            };
            QPushButton* cancel = makeDialogButton(cancelLabel, ButtonKind::text);
            QPushButton* create = makeDialogButton(createLabel, ButtonKind::filled);
            // Cancelling skips the name check, so a refused name does not keep the user in the
            // dialog.
            QObject::connect(cancel, &QPushButton::clicked, [ended, edit, handle] {
                if (*ended)
                    return;
                *ended = true;
                edit->clearFocus();
                handle.dismiss();
            });
            QObject::connect(create, &QPushButton::clicked, [submit, kept] { submit(*kept); });
            QObject::connect(field, &AppTextField::submitted, submit);
            return QList<QAbstractButton*>{cancel, create};
        },
        std::move(done));
}

} // namespace orv
