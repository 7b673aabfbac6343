#pragma once

#include <QString>
#include <QStringList>

namespace orv {

class AppLocalizations;
class AppScope;

// The notices of the document actions in the user's current language,
// read afresh on each call so a language switch applies at once.
class DocumentActionTexts {
public:
    explicit DocumentActionTexts(AppScope& scope) : m_scope(scope) {}

    const AppLocalizations& l10n() const;

    QString couldNotOpenMessage(bool isTemplate) const;
    QString savedMessage(bool isTemplate) const;
    QString synchronizedMessage(bool isTemplate) const;
    QString couldNotSaveMessage(bool isTemplate) const;
    QString checkFailedMessage() const;
    QString discardedMessage() const;
    QString noLocalFileMessage() const;
    QString folderNotOpenedMessage() const;
    QString localFileNotOpenedMessage() const;
    QString copyNotRemovedMessage() const;
    // Files of a working copy that "finish work" kept, changed after the
    // user confirmed removing them.
    QString keptSinceAskedMessage(const QStringList& fileNames) const;
    // A file of the working copy's folder whose type is not the document's
    // (an editor's "save as"): it is never uploaded as the document.
    QString otherTypeNotUploadedMessage(const QString& fileName, const QString& fileExt,
                                        const QString& documentExt) const;
    // A save of a file beside the working copy, which is not uploaded by
    // itself.
    QString besideNotUploadedMessage(const QString& fileName, const QString& copyName) const;
    QString deletedMessage(bool isTemplate) const;
    QString couldNotDeleteMessage(bool isTemplate) const;
    QString renamedMessage(bool isTemplate) const;
    QString couldNotRenameMessage(bool isTemplate) const;
    QString couldNotLoadMessage(bool isTemplate) const;
    QString copiedMessage(bool isTemplate) const;
    QString couldNotCopyMessage(bool isTemplate) const;
    QString createdMessage(bool isTemplate) const;
    QString couldNotCreateMessage(bool isTemplate) const;
    QString uploadedMessage(bool isTemplate) const;
    QString couldNotUploadMessage(bool isTemplate) const;
    QString couldNotDownloadMessage(bool isTemplate) const;
    QString couldNotCreateFromTemplateMessage() const;
    QString assignmentsSavedMessage() const;
    QString couldNotSaveAssignmentsMessage() const;
    QString movedMessage() const;
    QString couldNotMoveMessage() const;
    QString linkFailedMessage() const;
    QString webDisplayMessage(bool enabled) const;
    QString webDisplayFailedMessage() const;

private:
    AppScope& m_scope;
};

} // namespace orv
