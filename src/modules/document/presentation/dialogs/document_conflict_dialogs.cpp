#include "modules/document/presentation/dialogs/document_conflict_dialogs.h"

#include <memory>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "modules/document/services/sync_overview/document_sync_overview_helpers.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "shared/dialogs/widgets/question_dialogs.h"

namespace orv {

namespace {

constexpr int kButtonIconSize = 18;

bool screenGone(const QWidget* screen) {
    return !screen || !screen->window()->isVisible();
}

// The answer, given once: by the dialog, or as none when the screen goes
// first (the dialog goes with it without answering).
template <class T> Callback<std::optional<T>> answerOnce(QWidget* screen, Callback<std::optional<T>> answer) {
    struct Pending {
        bool given = false;
        QMetaObject::Connection screenGone;
    };
    auto pending = std::make_shared<Pending>();
    auto once = [pending, answer = std::move(answer)](std::optional<T> value) {
        if (pending->given)
            return;
        pending->given = true;
        // A screen that asks often keeps no watch per answered question.
        QObject::disconnect(pending->screenGone);
        if (answer)
            answer(std::move(value));
    };
    pending->screenGone = QObject::connect(screen, &QObject::destroyed, [once] { once(std::nullopt); });
    return once;
}

// An alert on screen that answers once, whatever happens to the screen.
template <class T>
void askOnScreen(QWidget* screen, const QString& title, QWidget* body, bool dismissible, bool onWindow,
                 const AppDialogActionsBuilder<T>& actions, Callback<std::optional<T>> answer) {
    if (screenGone(screen)) {
        delete body;
        postToUi(QCoreApplication::instance(), [answer = std::move(answer)] {
            if (answer)
                answer(std::nullopt);
        });
        return;
    }
    auto* dialog =
        new AppDialog(screen, AppDialog::Params{AppDialog::Look::alert, title, dismissible, onWindow});
    dialog->setBody(body);
    openDialogForAnswer<T>(dialog, screen, actions, answerOnce<T>(screen, std::move(answer)));
}

template <class T>
QPushButton* closingButton(const QString& label, ButtonKind kind, const AppDialogHandle<T>& dialog, T value) {
    QPushButton* button = makeDialogButton(label, kind);
    QObject::connect(button, &QPushButton::clicked, [dialog, value] { dialog.close(value); });
    return button;
}

QLabel* styledLabel(const QString& text, UITextRole role, int weight = 0) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    bindUi(label, [label, role, weight] {
        TextStyle style = BuildContextX::textStyle(label, role, UIRegion::dialog);
        if (weight)
            style.fontWeight = weight;
        applyTextStyle(label, style);
    });
    return label;
}

// The column of a dialog body without margins.
QVBoxLayout* bodyColumn(QWidget* body) {
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

} // namespace

void showDocumentSaveDialog(QWidget* screen, const std::optional<QString>& lastEditorName,
                            Callback<std::optional<DocumentConflictChoice>> answer) {
    const AppLocalizations& l10n = BuildContextX::l10n(screen);
    QString name = lastEditorName ? lastEditorName->trimmed() : QString();
    if (name.isEmpty())
        name =
            l10n.pick(u"einer anderen Person", u"another person", u"une autre personne", u"un’altra persona");
    const QString message =
        l10n.pick(
                u"Die letzte Änderung an diesem Dokument wurde von %1 vorgenommen.\n\nMöchten Sie Ihre "
                u"Änderungen jetzt hochladen und die Serverversion überschreiben oder den Upload später "
                u"durchführen?",
                u"The last change to this document was made by %1.\n\nDo you want to upload your changes now "
                u"and overwrite the server version, or upload them later?",
                u"La dernière modification de ce document a été effectuée par %1.\n\nVoulez-vous téléverser "
                u"vos modifications maintenant et écraser la version du serveur, ou les téléverser plus tard "
                u"?",
                u"L’ultima modifica a questo documento è stata effettuata da %1.\n\nVuoi caricare ora le "
                u"modifiche e sovrascrivere la versione del server oppure caricarle più tardi?")
            .arg(name);
    const QString later = l10n.pick(u"Später", u"Later", u"Plus tard", u"Più tardi");
    const QString now =
        l10n.pick(u"Jetzt überschreiben", u"Overwrite now", u"Écraser maintenant", u"Sovrascrivi ora");
    using Choice = DocumentConflictChoice;
    askOnScreen<Choice>(
        screen,
        l10n.pick(u"Dokument überschreiben?", u"Overwrite document?", u"Écraser le document ?",
                  u"Sovrascrivere il documento?"),
        makeDialogMessage(message), false, true,
        [later, now](const AppDialogHandle<Choice>& dialog) {
            return QList<QAbstractButton*>{
                closingButton(later, ButtonKind::text, dialog, Choice::keepDraft),
                closingButton(now, ButtonKind::filled, dialog, Choice::uploadLocal)};
        },
        std::move(answer));
}

void showConflictDialogWhenOpenDocument(QWidget* screen,
                                        Callback<std::optional<DocumentConflictChoice>> answer) {
    const AppLocalizations& l10n = BuildContextX::l10n(screen);
    auto* body = new QWidget;
    QVBoxLayout* column = bodyColumn(body);
    column->addWidget(makeDialogMessage(l10n.pick(
        u"Die lokale Datei enthält Änderungen und kann nicht automatisch synchronisiert werden.",
        u"The local file contains changes and cannot be synchronized automatically.",
        u"Le fichier local contient des modifications et ne peut pas être synchronisé automatiquement.",
        u"Il file locale contiene modifiche e non può essere sincronizzato automaticamente.")));
    column->addSpacing(16);
    using Choice = DocumentConflictChoice;
    const QStringList labels{
        l10n.pick(u"Abbrechen", u"Cancel", u"Annuler", u"Annulla"),
        l10n.pick(u"Lokal behalten", u"Keep local", u"Conserver localement", u"Mantieni locale"),
        l10n.pick(u"Server-Version übernehmen", u"Use server version", u"Utiliser la version du serveur",
                  u"Usa versione server"),
        l10n.pick(u"Meine Version hochladen", u"Upload my version", u"Téléverser ma version",
                  u"Carica la mia versione"),
    };
    askOnScreen<Choice>(
        screen,
        l10n.pick(u"Dokument wurde geändert", u"Document was changed", u"Le document a été modifié",
                  u"Il documento è stato modificato"),
        body, true, true,
        [labels](const AppDialogHandle<Choice>& dialog) {
            return QList<QAbstractButton*>{
                closingButton(labels[0], ButtonKind::text, dialog, Choice::cancel),
                closingButton(labels[1], ButtonKind::text, dialog, Choice::keepDraft),
                closingButton(labels[2], ButtonKind::text, dialog, Choice::useServer),
                closingButton(labels[3], ButtonKind::filled, dialog, Choice::uploadLocal),
            };
        },
        std::move(answer));
}

DocumentRecordPrompt documentSavePrompt(QWidget* screen) {
    return [screen = QPointer<QWidget>(screen)](const DocumentModel& document, QObject*,
                                                Callback<std::optional<DocumentConflictChoice>> answer) {
        showDocumentSaveDialog(screen, document.changedUserName, std::move(answer));
    };
}

DocumentRecordPrompt documentOpenConflictPrompt(QWidget* screen) {
    return [screen = QPointer<QWidget>(screen)](const DocumentModel&, QObject*,
                                                Callback<std::optional<DocumentConflictChoice>> answer) {
        showConflictDialogWhenOpenDocument(screen, std::move(answer));
    };
}

void DocumentSyncOverviewConfirmationDialogs::showSyncConfirmDialog(QWidget* screen,
                                                                    const DocumentSyncItem& item,
                                                                    DocumentConflictChoice choice,
                                                                    Callback<bool> confirmed) const {
    const AppLocalizations& l10n = BuildContextX::l10n(screen);
    const bool upload = choice == DocumentConflictChoice::uploadLocal;
    auto* body = new QWidget;
    QVBoxLayout* column = bodyColumn(body);
    column->addWidget(makeDialogMessage(
        upload
            ? l10n.pick(u"Ihre lokale Version wird hochgeladen und ersetzt die aktuelle Server-Version.",
                        u"Your local version will be uploaded and replace the current server version.",
                        u"Votre version locale sera téléversée et remplacera la version actuelle du serveur.",
                        u"La versione locale verrà caricata e sostituirà la versione corrente sul server.")
            : l10n.pick(
                  u"Die lokale Arbeitskopie wird entfernt und beim nächsten Öffnen neu geladen.",
                  u"The local working copy will be removed and downloaded again the next time it is opened.",
                  u"La copie de travail locale sera supprimée et rechargée lors de la prochaine ouverture.",
                  u"La copia di lavoro locale verrà rimossa e ricaricata alla prossima apertura.")));
    std::optional<QString> editor;
    std::optional<QDateTime> time;
    if (item.document) {
        editor = item.document->lastEditorUserName();
        time = item.document->updatedAtUtc();
        if (!time)
            time = item.document->createdAtUtc();
    }
    if (editor || time) {
        column->addSpacing(20);
        QLabel* heading = styledLabel(l10n.pick(u"Zuletzt bearbeitet:", u"Last edited:",
                                                u"Dernière modification :", u"Ultima modifica:"),
                                      UITextRole::title, 700);
        heading->setObjectName(QStringLiteral("lastEditedHeading"));
        column->addWidget(heading);
        column->addSpacing(6);
        if (editor)
            column->addWidget(styledLabel(*editor, UITextRole::body));
        if (time) {
            QLabel* when =
                styledLabel(DocumentSyncOverviewHelpers::formatDate(*time, l10n), UITextRole::label);
            when->setObjectName(QStringLiteral("lastEditedTime"));
            column->addWidget(when);
        }
    }
    const QString cancel = l10n.pick(u"Abbrechen", u"Cancel", u"Annuler", u"Annulla");
    const QString go = upload ? l10n.pick(u"Hochladen", u"Upload", u"Téléverser", u"Carica")
                              : l10n.pick(u"Übernehmen", u"Apply", u"Appliquer", u"Applica");
    const QString icon = upload ? QStringLiteral("cloud_upload") : QStringLiteral("cloud_download");
    askOnScreen<bool>(
        screen,
        upload ? l10n.pick(u"Server-Version überschreiben?", u"Overwrite server version?",
                           u"Écraser la version du serveur ?", u"Sovrascrivere la versione del server?")
               : l10n.pick(u"Server-Version übernehmen?", u"Use server version?",
                           u"Utiliser la version du serveur ?", u"Usare la versione del server?"),
        body, true, true,
        [cancel, go, icon](const AppDialogHandle<bool>& dialog) {
            QPushButton* confirm = closingButton(go, ButtonKind::filled, dialog, true);
            confirm->setProperty("iconName", icon);
            bindUi(confirm, [confirm, icon] {
                confirm->setIcon(
                    materialIcon(icon, kButtonIconSize, toQColor(BuildContextX::colors(confirm).onPrimary)));
            });
            return QList<QAbstractButton*>{closingButton(cancel, ButtonKind::text, dialog, false), confirm};
        },
        [confirmed = std::move(confirmed)](std::optional<bool> answer) {
            if (confirmed)
                confirmed(answer.value_or(false));
        });
}

void DocumentSyncOverviewConfirmationDialogs::showFailedDialog(QWidget* screen, const DocumentSyncItem& item,
                                                               Callback<Unit> done) const {
    const AppLocalizations& l10n = BuildContextX::l10n(screen);
    const QString file = DocumentSyncOverviewHelpers::fileName(item.file);
    const QString message =
        l10n.language() == AppLanguage::it
            ? QStringLiteral("Non è stato possibile sincronizzare %1.").arg(file)
            : file + l10n.pick(u" konnte nicht synchronisiert werden.", u" could not be synchronized.",
                               u" n’a pas pu être synchronisé.", u"");
    askOnScreen<Unit>(
        screen,
        l10n.pick(u"Synchronisierung fehlgeschlagen", u"Synchronization failed",
                  u"Échec de la synchronisation", u"Sincronizzazione non riuscita"),
        makeDialogMessage(message), true, false,
        [](const AppDialogHandle<Unit>& dialog) {
            return QList<QAbstractButton*>{
                closingButton(QStringLiteral("OK"), ButtonKind::text, dialog, Unit{})};
        },
        [done = std::move(done)](std::optional<Unit>) {
            if (done)
                done(Unit{});
        });
}

} // namespace orv
