/*
 * Picks the editor for a filter field by its type name and turns row text into filter values and
 * back. Unknown type names give FilterEditorKind::unknown rather than an error, and text that fits
 * no number gives the empty value.
 */
#include "features/search/state/filter_editor_kind.h"

#include <QLocale>
#include <QRegularExpression>

namespace orv {

FilterEditorKind FilterEditorKinds::of(const QString& fieldTypeName) {
    const QString type = fieldTypeName.toLower();
    if (type == u"string" || type == u"text" || type == u"textmarker" || type == u"key")
        return FilterEditorKind::text;
    if (type == u"integer" || type == u"double")
        return FilterEditorKind::number;
    if (type == u"date" || type == u"datetime")
        return FilterEditorKind::date;
    if (type == u"combo" || type == u"comboedit" || type == u"comboselectionedit")
        return FilterEditorKind::choice;
    if (type == u"bool" || type == u"check" || type == u"toggle")
        return FilterEditorKind::toggle;
    return FilterEditorKind::unknown;
}

bool FilterEditorKinds::prefersInitialFocus(const QString& fieldTypeName) {
    const FilterEditorKind kind = of(fieldTypeName);
    return kind == FilterEditorKind::text || kind == FilterEditorKind::number;
}

SearchFilterValueRef FilterEditorKinds::numberValue(const QString& text) {
    // Matches "12", "12.", "2.5" and ".5"; a sign, an exponent, a comma or a lone dot does not
    // match.
    static const QRegularExpression number(QStringLiteral("^(\\d+)(\\.\\d*)?$|^\\.\\d+$"));
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch match = number.match(trimmed);
    if (!match.hasMatch())
        return emptySearchFilterValue();
    // Digits without a dot stay whole: "3" gives the qint64 3, while "3.0" goes on to the double
    // below. So do digits too many for a qint64, where toLongLong() clears ok.
    if (!match.captured(1).isEmpty() && match.captured(2).isEmpty()) {
        bool ok = false;
        const qint64 whole = trimmed.toLongLong(&ok);
        if (ok)
            return makeFilterValue({.number = SearchNumber(whole)});
    }
    bool ok = false;
    const double real = trimmed.toDouble(&ok);
    if (!ok)
        return emptySearchFilterValue();
    return makeFilterValue({.number = SearchNumber(real)});
}

QString FilterEditorKinds::numberText(const SearchFilterValueRef& value) {
    if (!value || !value->number)
        return {};
    if (const auto* whole = std::get_if<qint64>(&*value->number))
        return QString::number(*whole);
    // The shortest text that reads back as the same double: 2.5 gives "2.5", and 3.0 gives "3".
    return QString::number(std::get<double>(*value->number), 'g', QLocale::FloatingPointShortest);
}

SearchFilterValueRef FilterEditorKinds::textValue(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return emptySearchFilterValue();
    return makeFilterValue({.text = trimmed});
}

} // namespace orv
