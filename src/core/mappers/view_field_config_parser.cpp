#include "core/mappers/view_field_config_parser.h"

#include <optional>

#include <QXmlStreamReader>

#include "core/logging/app_logger.h"
#include "core/utils/result.h"

namespace orv {

namespace {

const QString kHiddenElement = QStringLiteral("FeldNichtSichtbar");

// The text of the first hidden-flag element, if any, once the whole
// fragment proved well-formed. Entities are never expanded: a fragment with
// a document type declaration (where entities are declared) or with a
// reference to an entity is refused.
Result<std::optional<QString>> readHiddenText(const QString& xml) {
    using R = Result<std::optional<QString>>;
    QXmlStreamReader reader(xml);
    std::optional<QString> hiddenText;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            return R::fail(QStringLiteral("Dokumenttyp-Deklaration nicht erlaubt"));
        case QXmlStreamReader::EntityReference:
            return R::fail(QStringLiteral("Entität nicht erlaubt: %1").arg(reader.name()));
        case QXmlStreamReader::StartElement:
            if (!hiddenText && reader.name() == kHiddenElement) {
                // Descendants' text joined as it stands, blanks included.
                QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                if (!reader.hasError())
                    hiddenText = std::move(text);
            }
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return R::fail(QStringLiteral("Zeile %1, Spalte %2: %3")
                           .arg(reader.lineNumber())
                           .arg(reader.columnNumber())
                           .arg(reader.errorString()));
    return R::ok(std::move(hiddenText));
}

} // namespace

ViewFieldConfig ViewFieldConfigParser::fromXml(const QString& xml) {
    if (xml.isEmpty())
        return {};
    Result<std::optional<QString>> hidden =
        xml.size() > maxFragmentLength ? Result<std::optional<QString>>::fail(
                                             QStringLiteral("Fragment zu lang (%1 Zeichen)").arg(xml.size()))
                                       : readHiddenText(xml);
    if (!hidden) {
        AppLogger::error(
            QStringLiteral("ViewFieldConfigParser.fromXml: Fehler beim Parsen der ViewFieldConfig XML."),
            {.error = hidden.errorMessage()});
        return {};
    }
    const std::optional<QString>& text = hidden.value();
    return ViewFieldConfig{.hidden = text && text->toLower() == QStringLiteral("true")};
}

} // namespace orv
