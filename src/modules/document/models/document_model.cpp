/*
 * Derives what the client shows and logs from a document's raw record: display name, times in UTC,
 * last editor and log text. The record's texts are optional and may be blank, so the file's
 * helpers first turn blank or unreadable ones into none, and the public methods then choose their
 * fallback on none alone. No method changes the record; copyWith works on a copy.
 */
#include "modules/document/models/document_model.h"

#include "core/time/app_time.h"

namespace orv {

namespace {

// Text of spaces alone counts as missing; "  Brief " becomes "Brief".
std::optional<QString> trimmedNonEmpty(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QDateTime> utcOf(const std::optional<QString>& text) {
    if (!text || text->isEmpty())
        return std::nullopt;
    // Text that does not parse gives none, like a missing one, so documentChangeTime falls back to
    // the creation time in both cases.
    const std::optional<QDateTime> parsed = AppTime::tryParse(*text);
    if (!parsed)
        return std::nullopt;
    return parsed->toUTC();
}

QString textOrNone(const std::optional<QString>& text) {
    return text ? QStringLiteral("\"%1\"").arg(*text) : QStringLiteral("null");
}

QString numberOrNone(const std::optional<int>& number) {
    return number ? QString::number(*number) : QStringLiteral("null");
}

} // namespace

QString DocumentModel::displayName() const {
    const std::optional<QString> trimmedName = trimmedNonEmpty(name);
    if (!trimmedName)
        return QStringLiteral("Dokument %1").arg(id);
    const std::optional<QString> trimmedExt = trimmedNonEmpty(ext);
    if (!trimmedExt)
        return *trimmedName;
    // Lower-casing both sides keeps "Brief.DOCX" with ext "docx" as it is, while "Brief" becomes
    // "Brief.docx".
    if (trimmedName->toLower().endsWith(u'.' + trimmedExt->toLower()))
        return *trimmedName;
    return *trimmedName + u'.' + *trimmedExt;
}

std::optional<QDateTime> DocumentModel::createdAtUtc() const {
    return utcOf(createdAt);
}

std::optional<QDateTime> DocumentModel::updatedAtUtc() const {
    return utcOf(changedAt);
}

std::optional<AppInstant> documentChangeTime(const DocumentModel& document) {
    std::optional<QDateTime> changed = document.updatedAtUtc();
    if (!changed)
        changed = document.createdAtUtc();
    if (!changed || !changed->isValid())
        return std::nullopt;
    return AppInstant::fromDateTime(*changed);
}

std::optional<QString> DocumentModel::lastEditorUserName() const {
    if (std::optional<QString> editor = trimmedNonEmpty(changedUserName))
        return editor;
    return trimmedNonEmpty(createdUserName);
}

DocumentModel DocumentModel::copyWith(const Changes& changes) const {
    DocumentModel copy = *this;
    copy.id = changes.id.value_or(id);
    copy.folderId = changes.folderId.value_or(folderId);
    copy.documentTenantId = changes.documentTenantId.value_or(documentTenantId);
    // None cannot clear the name, but an empty string is stored as given.
    if (changes.name)
        copy.name = changes.name;
    copy.pdf = changes.pdf.value_or(pdf);
    return copy;
}

QString DocumentModel::toString() const {
    // The texts go into one arg call, so a "%5" inside a document name is not taken for a
    // placeholder.
    return QStringLiteral("DocumentModel(id: %1, folderId: %2, documentTenantId: %3, name: %4, ext: %5, "
                          "type: %6, pdf: %7, changedAt: %8, changedUserId: %9, origId: %10)")
        .arg(id)
        .arg(folderId)
        .arg(documentTenantId)
        .arg(textOrNone(name), textOrNone(ext), textOrNone(type),
             pdf ? QStringLiteral("true") : QStringLiteral("false"), textOrNone(changedAt),
             numberOrNone(changedUserId), numberOrNone(origId));
}

} // namespace orv
