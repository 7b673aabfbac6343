#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace orv {

// The tenant's template for the receipts and lists the server produces.
struct KeyReceiptTemplateModel {
    // A field that may be absent: not given keeps the old value, given as
    // std::nullopt clears it.
    template <class T> using Clearable = std::optional<std::optional<T>>;

    // The fields copyWith replaces; the tenant stays.
    struct Changes {
        Clearable<QByteArray> logoBytes = {};
        Clearable<QString> primaryColor = {};
        Clearable<QString> headerText = {};
        Clearable<QString> footerText = {};
        std::optional<bool> showAddress = {};
        std::optional<bool> showContact = {};
        std::optional<bool> showDepot = {};
        std::optional<bool> showBemerkung = {};
        std::optional<bool> showInfo = {};
        Clearable<QString> customTemplateNextcloudPath = {};
    };

    qint64 pfarreiId = 0;
    std::optional<QByteArray> logoBytes = {};
    std::optional<QString> primaryColor = {}; // "#RRGGBB"
    std::optional<QString> headerText = {};
    std::optional<QString> footerText = {};
    bool showAddress = false;
    bool showContact = false;
    bool showDepot = false;
    bool showBemerkung = false;
    bool showInfo = false;
    // A custom template document in the tenant's cloud file store.
    std::optional<QString> customTemplateNextcloudPath = {};

    KeyReceiptTemplateModel copyWith(const Changes& changes) const;
};

} // namespace orv
