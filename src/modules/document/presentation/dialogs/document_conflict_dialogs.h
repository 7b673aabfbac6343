#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "core/utils/callback.h"
#include "core/utils/result.h"
#include "modules/document/models/document_conflict_choice.h"
#include "modules/document/services/actions/document_working_copies.h"
#include "modules/document/services/working_copy/document_sync_models.h"

class QWidget;

namespace orv {

// The questions of the working-copy workflow. Each is bound to the screen
// that asks: when that screen is gone (or its window closed) the question
// shows nothing and answers no choice at once, and when the screen goes
// while the question is open, the question goes with it and answers no
// choice then, so the operation waiting for it always gets an answer.

// What a conflict question names besides its choices: the local file the
// answer acts on with its time, the server's version (when, by whom), and
// the name the document takes when the upload renames it.
struct DocumentConflictFacts {
    QString file;
    std::optional<QDateTime> fileTime;
    std::optional<QDateTime> serverTime;
    std::optional<QString> serverEditor;
    std::optional<QString> renamesTo;

    // The file as it is now against the server's record.
    static DocumentConflictFacts of(const QString& file, const DocumentModel& server);
};

// The server copy changed meanwhile: upload now (uploadLocal) or later
// (keepDraft). A click beside it does nothing. file: the local file the
// upload sends, named in the question when given.
void showDocumentSaveDialog(QWidget* screen, const std::optional<QString>& lastEditorName,
                            Callback<std::optional<DocumentConflictChoice>> answer, const QString& file = {});

// The working copy holds changes that cannot be synchronised on opening:
// one of the four choices, or none when dismissed. With facts the question
// names the file, its time, the server's version and a rename.
void showConflictDialogWhenOpenDocument(QWidget* screen,
                                        Callback<std::optional<DocumentConflictChoice>> answer,
                                        const std::optional<DocumentConflictFacts>& facts = std::nullopt);

// The working copy's folder holds several files, not all of them
// synchronised: which one to open, each named with its state and time.
// Answers the chosen file's path, or none when cancelled or dismissed.
void showOpenFileChoiceDialog(QWidget* screen, const QList<DocumentSyncItem>& files,
                              Callback<std::optional<QString>> answer);

// The questions as the prompts of the open and save operations, bound to
// screen. The save prompt names the document's last changer.
DocumentRecordPrompt documentSavePrompt(QWidget* screen);
DocumentRecordPrompt documentOpenConflictPrompt(QWidget* screen);
DocumentFilePrompt documentOpenFilePrompt(QWidget* screen);
DocumentOpenPrompts documentOpenPrompts(QWidget* screen);

// The confirmations of the working-copy overview.
class DocumentSyncOverviewConfirmationDialogs {
public:
    // Upload the working copy (choice uploadLocal) or take the server
    // version (any other choice); true only when confirmed. nameFile: the
    // item's file is one of several of its document, named in the question.
    void showSyncConfirmDialog(QWidget* screen, const DocumentSyncItem& item, DocumentConflictChoice choice,
                               Callback<bool> confirmed, bool nameFile = false) const;
    // Synchronising the item failed; done once the dialog is closed.
    void showFailedDialog(QWidget* screen, const DocumentSyncItem& item, Callback<Unit> done) const;
};

} // namespace orv
