#pragma once

#include "modules/document/services/actions/document_file_opener.h"

namespace orv {

class AppScope;

// The desktop's default application for a file URL.
class DesktopDocumentFileOpener : public DocumentFileOpener {
public:
    DocumentOpenResult openFile(const QString& path) override;
};

// Installs the platform's file opener, folder launcher and save dialog in
// the scope.
void installDocumentPlatform(AppScope& scope);

} // namespace orv
