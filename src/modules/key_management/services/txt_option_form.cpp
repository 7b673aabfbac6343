/*
 * Turns the raw texts of the option dialog into the record to store, based on the existing record
 * or a fresh one.
 */
#include "modules/key_management/services/txt_option_form.h"

namespace orv {

TxtModel txtOptionFromDialog(const std::optional<TxtModel>& existing, const QString& kind,
                             const QString& name, const QString& shortName, const QString& sortText) {
    TxtModel option;
    if (existing)
        option = *existing;
    else
        option.langId = 1;
    option.txtName = name.trimmed();
    const QString shortTrimmed = shortName.trimmed();
    option.txtShortTerm = shortTrimmed.isEmpty() ? std::nullopt : std::optional<QString>(shortTrimmed);
    option.txtArt = kind;
    bool isNumber = false;
    // On failure toInt gives 0, so isNumber tells a typed "0" from "" or "2.5".
    const int sort = sortText.trimmed().toInt(&isNumber);
    option.txtSort = isNumber ? std::optional<int>(sort) : std::nullopt;
    return option;
}

} // namespace orv
