/*
 * Lays out a heading and a column of label and value rows for one document. The constructor works
 * out the values once from the subject and creates the rows without labels. Everything that
 * depends on language or theme is set in build(), which the constructor hands to bindUi. Values
 * and labels meet only by position, so both arrays must keep the same order and length.
 */
#include "modules/document/presentation/preview/document_info_panel.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "modules/document/presentation/preview/preview_parts.h"
#include "modules/document/services/preview/document_preview_rules.h"

namespace orv {

namespace {

// A missing name and one made only of whitespace both come out as "-", while " Anna " becomes
// "Anna".
QString nameOrDash(const std::optional<QString>& name) {
    const QString trimmed = name.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? QStringLiteral("-") : trimmed;
}

} // namespace

DocumentInfoPanel::DocumentInfoPanel(DocumentPreviewSubject subject, QWidget* parent)
    : QWidget(parent), m_params(std::move(subject)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_heading = new QLabel(this);
    column->addWidget(m_heading);
    column->addSpacing(10);
    const std::optional<DocumentModel>& doc = m_params.document;
    // The values do not change with the language; the times follow the
    // locale of the language the panel was built in.
    const QLocale locale = BuildContextX::l10n(this).locale();
    // The first three values come from the subject itself and so show even without a record; the
    // times and names then get no value, which nameOrDash() turns into "-" for the names.
    const QString values[] = {
        QString::number(m_params.documentId),
        m_params.extension,
        m_params.contentType,
        DocumentPreviewRules::infoTime(doc ? doc->createdAtUtc() : std::nullopt, locale),
        DocumentPreviewRules::infoTime(doc ? doc->updatedAtUtc() : std::nullopt, locale),
        nameOrDash(doc ? doc->createdUserName : std::nullopt),
        nameOrDash(doc ? doc->changedUserName : std::nullopt),
    };
    for (int i = 0; i < int(std::size(values)); ++i) {
        auto* row = new InfoRow(QString(), values[i], i == 0, this);
        m_rows.append(row);
        column->addWidget(row);
    }
    // Bound last, because build() uses the heading and walks the finished m_rows.
    bindUi(this, [this] { build(); });
}

QString DocumentInfoPanel::headingText() const {
    return m_heading->text();
}

void DocumentInfoPanel::build() {
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    m_heading->setText(l10n.pick(u"Informationen", u"Information", u"Informations", u"Informazioni"));
    TextStyle heading = BuildContextX::textStyle(this, UITextRole::title, UIRegion::content);
    heading.fontWeight = 700;
    applyTextStyle(m_heading, heading);
    // A row added in the constructor needs its label at the same index here, otherwise the loop
    // below reads past the end of this array.
    const QString labels[] = {
        l10n.pick(u"Dokument-ID", u"Document ID", u"ID du document", u"ID documento"),
        l10n.pick(u"Dateityp", u"File type", u"Type de fichier", u"Tipo di file"),
        l10n.pick(u"Content-Type", u"Content type", u"Type de contenu", u"Tipo di contenuto"),
        l10n.pick(u"Erstellt", u"Created", u"Créé", u"Creato"),
        l10n.pick(u"Geändert", u"Modified", u"Modifié", u"Modificato"),
        l10n.pick(u"Besitzer", u"Owner", u"Propriétaire", u"Proprietario"),
        l10n.pick(u"Geändert von", u"Modified by", u"Modifié par", u"Modificato da"),
    };
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setLabel(labels[i]);
}

} // namespace orv
