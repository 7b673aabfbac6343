#pragma once

#include <optional>

#include <QList>
#include <QWidget>

#include "modules/document/models/document_model.h"

class QLabel;

namespace orv {

class InfoRow;

// The document a preview is of: its id, file type and content type, and
// its record (none when the page has none).
struct DocumentPreviewSubject {
    int documentId = 0;
    QString extension{};
    QString contentType{};
    std::optional<DocumentModel> document{};
};

// The document's information below the details preview: its id (to
// copy), file type, content type, times in the application zone and the
// names of its creator and last editor.
class DocumentInfoPanel : public QWidget {
    Q_OBJECT

public:
    explicit DocumentInfoPanel(DocumentPreviewSubject subject, QWidget* parent = nullptr);

    const QList<InfoRow*>& rows() const { return m_rows; }
    QString headingText() const;

private:
    void build();

    DocumentPreviewSubject m_params;
    QLabel* m_heading = nullptr;
    QList<InfoRow*> m_rows;
};

} // namespace orv
