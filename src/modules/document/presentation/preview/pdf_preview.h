#pragma once

#include <QByteArray>

class QWidget;

namespace orv {

// The PDF viewer of the preview, fed from bytes already fetched (the PDF
// library loads no address itself). Builds without the PDF library have
// none.
class PdfPreview {
public:
    static bool available();
    // A viewer of the document in bytes, or null without the PDF library.
    // The widget owns a copy of the bytes for as long as it shows them.
    static QWidget* make(const QByteArray& bytes, QWidget* parent);
};

} // namespace orv
