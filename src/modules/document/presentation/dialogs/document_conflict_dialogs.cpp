/*
 * Builds the alerts around a document's working copy, from the overwrite question to the failure
 * notice, and hands each answer to a callback. A show function picks its texts in the screen's
 * language, stacks a body widget and passes both with a button builder to askOnScreen, which opens
 * the dialog or, when the screen is gone, answers none. Buttons close the dialog with a typed
 * value, and answerOnce lets a single answer through. Nothing is uploaded or removed here: the
 * caller acts on the choice. The prompt factories bind a screen in advance, so that their caller
 * needs none at hand.
 */
#include "modules/document/presentation/dialogs/document_conflict_dialogs.h"

#include <memory>

#include <QButtonGroup>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/components/widgets/list_tile_row.h"

#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "modules/document/services/sync_overview/document_sync_overview_helpers.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "shared/dialogs/widgets/question_dialogs.h"

namespace orv {

namespace {

constexpr int kButtonIconSize = 18;

// A screen whose window is hidden counts as gone too, since nobody could answer there. A minimized
// window still counts as visible in Qt.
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
    // Shared, because the callback is copied: one copy goes to the dialog and one to the destroyed
    // signal, and both must see the same flag.
    auto pending = std::make_shared<Pending>();
    auto once = [pending, answer = std::move(answer)](std::optional<T> value) {
        if (pending->given)
            return;
        // Set before the answer runs, so that an answer which itself closes the dialog or destroys
        // the screen cannot be given a second time.
        pending->given = true;
        // A screen that asks often keeps no watch per answered question.
        QObject::disconnect(pending->screenGone);
        if (answer)
            answer(std::move(value));
    };
    // Connected after the callback is built, as the slot needs a copy of it; the handle is stored
    // in the shared state so that whichever copy answers first can end the watch.
    pending->screenGone = QObject::connect(screen, &QObject::destroyed, [once] { once(std::nullopt); });
    return once;
}

// An alert on screen that answers once, whatever happens to the screen.
template <class T>
void askOnScreen(QWidget* screen, const QString& title, QWidget* body, bool dismissible, bool onWindow,
                 const AppDialogActionsBuilder<T>& actions, Callback<std::optional<T>> answer) {
    // From here on the body belongs to this function: it goes into the dialog, or is deleted when
    // there is no screen to show it on. Callers must not touch it after the call.
    if (screenGone(screen)) {
        delete body;
        // The application object serves as context because the screen can no longer do so. The
        // caller still gets its answer, as none, and is not left waiting.
        postToUi(QCoreApplication::instance(), [answer = std::move(answer)] {
            if (answer)
                answer(std::nullopt);
        });
        return;
    }
    auto* dialog =
        new AppDialog(screen, AppDialog::Params{AppDialog::Look::alert, title, dismissible, onWindow});
    dialog->setBody(body);
    // The dialog only ever sees the wrapped answer, so its result and the end of the screen
    // compete for the same single call.
    openDialogForAnswer<T>(dialog, screen, actions, answerOnce<T>(screen, std::move(answer)));
}

// A button that ends the dialog with a fixed value. The handle and the value are captured by copy,
// so the button does not depend on the builder's local variables. T must match the dialog's answer
// type, which is what ties a button row to its question.
template <class T>
QPushButton* closingButton(const QString& label, ButtonKind kind, const AppDialogHandle<T>& dialog, T value) {
    QPushButton* button = makeDialogButton(label, kind);
    QObject::connect(button, &QPushButton::clicked, [dialog, value] { dialog.close(value); });
    return button;
}

// A wrapping label in a text role of the dialog region. A weight of 0 keeps the role's own weight;
// any other value replaces it, as the 600 of the file lines does.
QLabel* styledLabel(const QString& text, UITextRole role, int weight = 0) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    // File and user names are shown here, so a name such as "a<b>.docx" must appear as typed and
    // not be read as rich text.
    label->setTextFormat(Qt::PlainText);
    bindUi(label, [label, role, weight] {
        // Looked up inside the callback and not once outside, so that each run takes the style
        // valid at that moment.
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
    // No automatic spacing: the gaps come from addSpacing calls, so an optional part brings its
    // own gap and leaves none behind when it is omitted.
    column->setSpacing(0);
    return column;
}

// "Datei: Brief.docx" in the body's style, named for tests and screen readers.
QLabel* fileLine(const AppLocalizations& l10n, const QString& file, const std::optional<QDateTime>& time,
                 const QString& objectName) {
    // The full path is cut to its last part; /work/7/Brief.docx shows as Brief.docx.
    QString text = l10n.pick(u"Datei: ", u"File: ", u"Fichier : ", u"File: ") + QFileInfo(file).fileName();
    if (time)
        text += QStringLiteral(" · ") + DocumentSyncOverviewHelpers::formatDate(*time, l10n);
    QLabel* label = styledLabel(text, UITextRole::body, 600);
    label->setObjectName(objectName);
    return label;
}

} // namespace

// Collects what the conflict dialog shows about both sides: the local file's modification time and
// the server record's time and editor. Missing values stay none and the dialog leaves them out.
// renamesTo is not filled in here, so the rename line appears only for facts on which it has been
// set separately.
DocumentConflictFacts DocumentConflictFacts::of(const QString& file, const DocumentModel& server) {
    DocumentConflictFacts facts;
    facts.file = file;
    facts.fileTime = DocumentSyncOverviewHelpers::safeLastModifiedUtc(file);
    facts.serverTime = server.updatedAtUtc();
    // A record that was never changed, or whose change time cannot be read, is dated by its
    // creation.
    if (!facts.serverTime)
        facts.serverTime = server.createdAtUtc();
    facts.serverEditor = server.lastEditorUserName();
    return facts;
}

// Asks whether a save may replace the server's version. "Later" answers keepDraft and "Overwrite
// now" answers uploadLocal. An empty file path leaves out the file line.
void showDocumentSaveDialog(QWidget* screen, const std::optional<QString>& lastEditorName,
                            Callback<std::optional<DocumentConflictChoice>> answer, const QString& file) {
    const AppLocalizations& l10n = BuildContextX::l10n(screen);
    // A missing name and one of spaces alone both end up empty here and are replaced by "another
    // person", so the sentence is never left without a subject.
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
    auto* body = new QWidget;
    QVBoxLayout* column = bodyColumn(body);
    column->addWidget(makeDialogMessage(message));
    if (!file.isEmpty()) {
        // Several files of the folder may be open: the question says which
        // one's save it is about.
        column->addSpacing(12);
        column->addWidget(fileLine(l10n, file, std::nullopt, QStringLiteral("saveFileName")));
    }
    // The false makes this the one question here that is not dismissible: the user has to pick one
    // of the two buttons, and none is left for a screen that goes away.
    askOnScreen<Choice>(
        screen,
        l10n.pick(u"Dokument überschreiben?", u"Overwrite document?", u"Écraser le document ?",
                  u"Sovrascrivere il documento?"),
        body, false, true,
        [later, now](const AppDialogHandle<Choice>& dialog) {
            return QList<QAbstractButton*>{
                closingButton(later, ButtonKind::text, dialog, Choice::keepDraft),
                closingButton(now, ButtonKind::filled, dialog, Choice::uploadLocal)};
        },
        std::move(answer));
}

// Asks how to resolve a changed working copy when the document is opened. The facts are optional:
// without them the dialog has only the message and its four buttons. Callers have to handle two
// ways of backing out, the explicit cancel choice and none for a dismissed dialog or a vanished
// screen.
void showConflictDialogWhenOpenDocument(QWidget* screen,
                                        Callback<std::optional<DocumentConflictChoice>> answer,
                                        const std::optional<DocumentConflictFacts>& facts) {
    const AppLocalizations& l10n = BuildContextX::l10n(screen);
    auto* body = new QWidget;
    QVBoxLayout* column = bodyColumn(body);
    column->addWidget(makeDialogMessage(l10n.pick(
        u"Die lokale Datei enthält Änderungen und kann nicht automatisch synchronisiert werden.",
        u"The local file contains changes and cannot be synchronized automatically.",
        u"Le fichier local contient des modifications et ne peut pas être synchronisé automatiquement.",
        u"Il file locale contiene modifiche e non può essere sincronizzato automaticamente.")));
    column->addSpacing(16);
    if (facts) {
        // What the choices act on: this file against this server version.
        column->addWidget(fileLine(l10n, facts->file, facts->fileTime, QStringLiteral("conflictFile")));
        // The server line needs at least one of its two values. Joining a list puts the separator
        // only between existing parts: time and editor give "time · editor", a lone editor stands
        // without a dot.
        if (facts->serverTime || facts->serverEditor) {
            QStringList parts;
            if (facts->serverTime)
                parts.append(DocumentSyncOverviewHelpers::formatDate(*facts->serverTime, l10n));
            if (facts->serverEditor)
                parts.append(*facts->serverEditor);
            column->addSpacing(6);
            QLabel* server = styledLabel(l10n.pick(u"Server-Version: ", u"Server version: ",
                                                   u"Version du serveur : ", u"Versione del server: ") +
                                             parts.join(QStringLiteral(" · ")),
                                         UITextRole::body);
            server->setObjectName(QStringLiteral("conflictServerVersion"));
            column->addWidget(server);
        }
        // Uploading can change the document's name on the server as well as its content, so the
        // new name is shown before the user decides.
        if (facts->renamesTo) {
            column->addSpacing(6);
            QLabel* rename = styledLabel(l10n.pick(u"Beim Hochladen wird das Dokument in „%1“ umbenannt.",
                                                   u"Uploading renames the document to “%1”.",
                                                   u"Le téléversement renomme le document en « %1 ».",
                                                   u"Il caricamento rinomina il documento in «%1».")
                                             .arg(*facts->renamesTo),
                                         UITextRole::body);
            rename->setObjectName(QStringLiteral("conflictRename"));
            column->addWidget(rename);
        }
        column->addSpacing(16);
    }
    using Choice = DocumentConflictChoice;
    // The order matters: the button builder below reads these labels by index and pairs each with
    // its choice, so a label moved here would sit on the wrong action.
    const QStringList labels{
        l10n.pick(u"Abbrechen", u"Cancel", u"Annuler", u"Annulla"),
        l10n.pick(u"Lokal behalten", u"Keep local", u"Conserver localement", u"Mantieni locale"),
        l10n.pick(u"Server-Version übernehmen", u"Use server version", u"Utiliser la version du serveur",
                  u"Usa versione server"),
        l10n.pick(u"Meine Version hochladen", u"Upload my version", u"Téléverser ma version",
                  u"Carica la mia versione"),
    };
    // Dismissible, as backing out changes nothing by itself; the upload is the only filled button
    // and stands last.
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

// Lets the user pick one of several files in a document's folder and answers with its full path,
// or none when cancelled. With an empty list there is no radio button, so "Open" can never be
// enabled and cancelling is the only way out.
void showOpenFileChoiceDialog(QWidget* screen, const QList<DocumentSyncItem>& files,
                              Callback<std::optional<QString>> answer) {
    const AppLocalizations& l10n = BuildContextX::l10n(screen);
    auto* body = new QWidget;
    QVBoxLayout* column = bodyColumn(body);
    column->addWidget(makeDialogMessage(l10n.pick(
        u"Im Ordner dieses Dokuments liegen mehrere Dateien. Wählen Sie die Datei, die Sie öffnen möchten; "
        u"die anderen bleiben unverändert. Einzelne Dateien hochladen oder verwerfen können Sie unter "
        u"„In Arbeit“.",
        u"The folder of this document holds several files. Choose the file you want to open; the others "
        u"stay as they are. You can upload or discard single files under “In progress”.",
        u"Le dossier de ce document contient plusieurs fichiers. Choisissez le fichier à ouvrir ; les "
        u"autres restent inchangés. Vous pouvez téléverser ou supprimer chaque fichier sous « En cours ».",
        u"La cartella di questo documento contiene più file. Scegli il file da aprire; gli altri restano "
        u"invariati. Puoi caricare o eliminare i singoli file in «In elaborazione».")));
    column->addSpacing(12);
    // Nothing is chosen beforehand: which file holds the work is the
    // user's to say.
    auto* group = new QButtonGroup(body);
    // Taken from the screen, since the body is not yet part of a dialog while the rows are built.
    const QColor muted = toQColor(BuildContextX::colors(screen).onSurfaceVariant);
    for (int i = 0; i < files.size(); ++i) {
        const DocumentSyncItem& file = files[i];
        auto* radio = new QRadioButton;
        // The row shows only the file name, so the radio button carries the full path; the "Open"
        // button reads it back from here.
        radio->setProperty("filePath", file.file);
        // Qt makes radio buttons exclusive by themselves only under a common parent. These are
        // handed to separate rows, so the group is what keeps a single one checked.
        group->addButton(radio, i);
        const QString when = DocumentSyncOverviewHelpers::formatDateOrDash(
            DocumentSyncOverviewHelpers::safeLastModifiedUtc(file.file), l10n);
        // The status and the modification time help to tell files apart, with a dash for a time
        // that cannot be read. Tapping anywhere on the row checks its radio button, not just
        // hitting the button itself.
        column->addWidget(new ListTileRow(ListTileRow::Params{
            .region = UIRegion::dialog,
            .leadingKind = AppLeadingKind::icon,
            .icon = materialIcon(QStringLiteral("description"), ListTileRow::kIconSize, muted),
            .title = QFileInfo(file.file).fileName(),
            .subtitle = DocumentSyncOverviewHelpers::statusText(file, l10n) + QStringLiteral(" · ") + when,
            .trailing = radio,
            .onTap = [radio] { radio->setChecked(true); },
        }));
    }
    const QString cancel = l10n.pick(u"Abbrechen", u"Cancel", u"Annuler", u"Annulla");
    const QString open = l10n.pick(u"Öffnen", u"Open", u"Ouvrir", u"Apri");
    askOnScreen<QString>(
        screen,
        l10n.pick(u"Welche Datei öffnen?", u"Which file to open?", u"Quel fichier ouvrir ?",
                  u"Quale file aprire?"),
        body, true, true,
        [cancel, open, group](const AppDialogHandle<QString>& dialog) {
            // Cancel has no path to give, so it dismisses the dialog instead of closing it with a
            // value; an empty string would look like a chosen file.
            QPushButton* back = makeDialogButton(cancel, ButtonKind::text);
            QObject::connect(back, &QPushButton::clicked, [dialog] { dialog.dismiss(); });
            QPushButton* go = makeDialogButton(open, ButtonKind::filled);
            // Must start disabled, because the slot below runs only once a radio button is
            // toggled.
            go->setEnabled(false);
            // The signal's bool is ignored on purpose: moving from one file to another also
            // reports false for the radio button that loses its mark. Asking the group keeps
            // "Open" enabled throughout such a change. With the button as context, the connection
            // ends when the button is destroyed.
            QObject::connect(group, &QButtonGroup::idToggled, go,
                             [go, group](int, bool) { go->setEnabled(group->checkedButton() != nullptr); });
            QObject::connect(go, &QPushButton::clicked, [dialog, group] {
                // The path is read at the moment of the click, so the last selection counts;
                // without a selection the dialog stays open.
                if (QAbstractButton* chosen = group->checkedButton())
                    dialog.close(chosen->property("filePath").toString());
            });
            return QList<QAbstractButton*>{back, go};
        },
        std::move(answer));
}

// Binds the overwrite question to a screen for code that only knows the record and the file.
DocumentRecordPrompt documentSavePrompt(QWidget* screen) {
    // The prompt may be kept longer than the screen lives. QPointer then turns null instead of
    // dangling, and null is a state screenGone tests for.
    return [screen = QPointer<QWidget>(screen)](const DocumentModel& document, const QString& file, QObject*,
                                                Callback<std::optional<DocumentConflictChoice>> answer) {
        // Only the name of the last changer is passed, without the creator as a fallback: a record
        // without a changer is described as changed by "another person".
        showDocumentSaveDialog(screen, document.changedUserName, std::move(answer), file);
    };
}

// Binds the conflict question to a screen. The facts are gathered when the prompt is called, not
// when it is made, so the file's time is the one at the moment of asking.
DocumentRecordPrompt documentOpenConflictPrompt(QWidget* screen) {
    return [screen = QPointer<QWidget>(screen)](const DocumentModel& document, const QString& file, QObject*,
                                                Callback<std::optional<DocumentConflictChoice>> answer) {
        showConflictDialogWhenOpenDocument(screen, std::move(answer),
                                           DocumentConflictFacts::of(file, document));
    };
}

// Binds the file choice to a screen; the document itself is not needed, as the list of files says
// everything the dialog shows.
DocumentFilePrompt documentOpenFilePrompt(QWidget* screen) {
    return [screen = QPointer<QWidget>(screen)](const DocumentModel&, const QList<DocumentSyncItem>& files,
                                                QObject*, Callback<std::optional<QString>> answer) {
        showOpenFileChoiceDialog(screen, files, std::move(answer));
    };
}

// Bundles the two questions that opening a document may raise, both on the same screen. The order
// follows the members of DocumentOpenPrompts: conflict first, then file choice.
DocumentOpenPrompts documentOpenPrompts(QWidget* screen) {
    return DocumentOpenPrompts{documentOpenConflictPrompt(screen), documentOpenFilePrompt(screen)};
}

// Asks for a second confirmation before one side replaces the other, and reports it as a plain
// bool. Cancelling, dismissing and losing the screen all arrive as false, so the caller may act on
// true alone. The file line is shown only on request through nameFile.
void DocumentSyncOverviewConfirmationDialogs::showSyncConfirmDialog(QWidget* screen,
                                                                    const DocumentSyncItem& item,
                                                                    DocumentConflictChoice choice,
                                                                    Callback<bool> confirmed,
                                                                    bool nameFile) const {
    const AppLocalizations& l10n = BuildContextX::l10n(screen);
    // Every choice other than uploadLocal gets the texts for taking the server's version, so
    // keepDraft or cancel must not be passed: the dialog would announce the removal of the working
    // copy.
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
    if (nameFile) {
        column->addSpacing(12);
        QLabel* file = styledLabel(l10n.pick(u"Datei: ", u"File: ", u"Fichier : ", u"File: ") +
                                       QFileInfo(item.file).fileName(),
                                   UITextRole::body, 600);
        file->setObjectName(QStringLiteral("syncFileName"));
        column->addWidget(file);
    }
    std::optional<QString> editor;
    std::optional<QDateTime> time;
    // An item without a server record leaves both values none, and the whole "Last edited" section
    // is then omitted.
    if (item.document) {
        editor = item.document->lastEditorUserName();
        time = item.document->updatedAtUtc();
        // Same fallback as for the editor, whose method already turns to the creator: a document
        // that was never changed shows who created it and when.
        if (!time)
            time = item.document->createdAtUtc();
    }
    // One value is enough for the heading; each line below is added only for a value that exists.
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
            // The icon is a drawn picture in a fixed colour, unlike text, so it is made inside the
            // callback, where the colour is looked up again on each run to match the filled
            // button.
            bindUi(confirm, [confirm, icon] {
                confirm->setIcon(
                    materialIcon(icon, kButtonIconSize, toQColor(BuildContextX::colors(confirm).onPrimary)));
            });
            return QList<QAbstractButton*>{closingButton(cancel, ButtonKind::text, dialog, false), confirm};
        },
        [confirmed = std::move(confirmed)](std::optional<bool> answer) {
            // None becomes false here, which keeps the caller from having to tell a dismissal from
            // a refusal.
            if (confirmed)
                confirmed(answer.value_or(false));
        });
}

// Reports that a file could not be synchronized. done means that the notice is over, not that "OK"
// was pressed: it also runs after a dismissal or when the screen is gone, so a next step can rely
// on it.
void DocumentSyncOverviewConfirmationDialogs::showFailedDialog(QWidget* screen, const DocumentSyncItem& item,
                                                               Callback<Unit> done) const {
    const AppLocalizations& l10n = BuildContextX::l10n(screen);
    const QString file = DocumentSyncOverviewHelpers::fileName(item.file);
    // Italian places the file name at the end of the sentence, while the other languages start
    // with it. It therefore has its own pattern, and the empty Italian text in the second branch
    // is never picked.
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
