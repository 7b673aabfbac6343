#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QString>

#include "core/grpc/repo_result.h"
#include "core/utils/callback.h"
#include "modules/document/models/document_conflict_choice.h"
#include "modules/document/services/working_copy/document_sync_service.h"

namespace orv {

// Asks the user in a conflict about file, the one local file the answer
// acts on, against server, the record as the server has it now (both named
// in the question): answers a choice, or none when the prompt was closed
// or its screen is gone.
using DocumentConflictPrompt =
    std::function<void(const DocumentModel& server, const QString& file, QObject* context,
                       Callback<std::optional<DocumentConflictChoice>> answer)>;
// Asks which of several files of a working copy's folder to open, naming
// each: answers the chosen file, or none when the question was closed or
// its screen is gone. The caller binds the document.
using DocumentFileChoicePrompt = std::function<void(const QList<DocumentSyncItem>& files, QObject* context,
                                                    Callback<std::optional<QString>> answer)>;
// Shows a text to the user.
using DocumentMessageSink = std::function<void(const QString& text)>;

// Opening and saving working copies with the user's choice in a conflict.
// A conflict keeps both versions until the user picks what to discard or
// overwrite.
class DocumentSyncCoordinator {
public:
    static const QString postponedText;       // "Upload wurde auf später verschoben."
    static const QString discardedResultText; // "Lokaler Entwurf verworfen."

    struct OpenTexts {
        QString couldNotOpen;
        QString uploadFailed;
    };
    struct SaveTexts {
        QString checkFailed;
        QString uploadFailed;
        QString discarded;
    };

    DocumentSyncCoordinator(const LocalDocumentManager& manager, DocumentSyncService& service);

    // The copy to open, never with hasConflict nor a choice of files; none
    // when nothing opens. Of several files the one whichFile answers opens
    // as it is, unless it is in conflict with the server's version: then
    // prompt asks about that file, and only that file is uploaded or
    // discarded by the answer.
    void openWithConflictHandling(const OpenTexts& texts, const DocumentModel& document,
                                  DocumentConflictPrompt prompt, DocumentFileChoicePrompt whichFile,
                                  DocumentMessageSink message, QObject* context,
                                  Callback<std::optional<DocumentSyncOpenResult>> done);

    // Uploads a save when the server still has the version the copy came
    // from and this user made it; otherwise the user decides.
    // keepEarlierName as DocumentSyncService::upload's.
    void saveWithConflictHandling(const SaveTexts& texts, int currentUserId, const DocumentModel& document,
                                  const QString& file, DocumentConflictPrompt prompt,
                                  DocumentMessageSink message, const std::optional<QString>& uploadType,
                                  QObject* context, Callback<RepoResult<DocumentModel>> done,
                                  bool keepEarlierName = false);

private:
    // What open found, settled: a choice of files asked, else as it is.
    void settleOpened(const OpenTexts& texts, std::optional<DocumentSyncOpenResult> opened,
                      DocumentConflictPrompt prompt, DocumentFileChoicePrompt whichFile,
                      DocumentMessageSink message, QObject* context,
                      Callback<std::optional<DocumentSyncOpenResult>> done);
    // The conflict's question about found.file, and what its answer does.
    void askAboutConflict(const OpenTexts& texts, const DocumentSyncOpenResult& found,
                          DocumentConflictPrompt prompt, DocumentFileChoicePrompt whichFile,
                          DocumentMessageSink message, QObject* context,
                          Callback<std::optional<DocumentSyncOpenResult>> done);
    void uploadNow(const QString& uploadFailed, const DocumentModel& server, const QString& file,
                   const DocumentMessageSink& message, const std::optional<QString>& uploadType,
                   bool keepEarlierName, QObject* context, Callback<RepoResult<DocumentModel>> done);

    const LocalDocumentManager& m_manager;
    DocumentSyncService& m_service;
};

} // namespace orv
