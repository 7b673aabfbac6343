// Names from the server or the user that become local file names: the
// working copy's name of a record's name and extension, the hardening of
// names from elsewhere, and the validation of a typed name. Every name made
// must stay inside the folder it is joined to. The input is the name, a
// zero byte and the extension.

#include <QDir>
#include <QFileInfo>

#include "core/system/safe_file_name.h"
#include "fuzz_support.h"
#include "modules/document/services/helpers/document_path_helper.h"
#include "modules/document/services/helpers/file_name_validator_helper.h"

using namespace orv;

namespace {

const QString kFolder = QStringLiteral("/work/LocalDocuments/prod/user_1/tenant_1/document_1");

void mustStayInside(const QString& name, const char* what, bool bounded = true) {
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') || name.contains(u'\\') ||
        name.contains(QChar(0)))
        fuzz::violated(what);
    const QString joined = QDir::cleanPath(QDir(kFolder).filePath(name));
    if (QFileInfo(joined).path() != kFolder)
        fuzz::violated(what);
    if (bounded && name.toUtf8().size() > DocumentPathHelper::maxFileNameBytes)
        fuzz::violated(what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QByteArray input = fuzz::bytes(data, size);
    const qsizetype zero = input.indexOf('\0');
    const QString name = QString::fromUtf8(zero < 0 ? input : input.left(zero));
    const std::optional<QString> ext =
        zero < 0 ? std::nullopt : std::optional<QString>(QString::fromUtf8(input.mid(zero + 1)));

    mustStayInside(DocumentPathHelper::buildFileName(name, ext), "a working copy's name leaves its folder");
    mustStayInside(DocumentPathHelper::buildFileName(std::nullopt, ext),
                   "a nameless record's file leaves its folder");
    mustStayInside(DocumentPathHelper::safeFileName(name), "a hardened name leaves its folder");
    mustStayInside(SafeFileName::baseNameOf(name), "the last name of a path leaves its folder");

    const FileNameValidationResult typed = FileNameValidatorHelper::validate(name);
    if (typed.isValid()) {
        const QString accepted = *typed.name();
        mustStayInside(accepted, "an accepted name leaves its folder", false);
        if (accepted.size() > FileNameValidatorHelper::maxLength || accepted.startsWith(u'.') ||
            accepted.endsWith(u'.'))
            fuzz::violated("an accepted name breaks the rules it was checked against");
        for (const QChar c : accepted)
            if (c.unicode() < 0x20 || QStringLiteral("<>:\"/\\|?*").contains(c))
                fuzz::violated("an accepted name holds a forbidden character");
    }
    return 0;
}
