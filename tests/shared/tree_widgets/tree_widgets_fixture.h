#pragma once

#include <memory>

#include <QBoxLayout>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include "core/scope/resettable_provider_scope.h"
#include "core/theme/ui/ui_context.h"
#include "shared/controls/tree/widgets/super_tree_view.h"

#include "../tree/tree_test_types.h"

// Trees as the documents and events drawers build them, and helpers that
// read a view back as a user sees it.
namespace tree_widgets {
using tree_test::DocType;
using tree_test::EventType;

enum class FolderAction { newFolder, rename, remove, paste, refresh };

using DocNode = orv::SuperTreeNode<DocType>;
using DocKey = orv::SuperNodeKey<DocType>;
using DocController = orv::SuperTreeviewController<DocType>;
using DocView = orv::SuperTreeView<DocType, FolderAction>;
using EventNode = orv::SuperTreeNode<EventType>;
using EventController = orv::SuperTreeviewController<EventType>;
using EventView = orv::SuperTreeView<EventType>;

// The UI context the widgets read theme and texts from: light, German.
struct LightUi {
    orv::ResettableProviderScope scopes;
    orv::UiContext context{scopes, orv::UiContext::Options{true, orv::Brightness::light}};
};

// Kept for a look when ORV_SCREENSHOT_DIR names a folder.
inline void saveScreenshot(const QImage& image, const QString& name) {
    if (const QByteArray dir = qgetenv("ORV_SCREENSHOT_DIR"); !dir.isEmpty())
        image.save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

constexpr char16_t kBusinessIcon = 0xe0af; // business
constexpr char16_t kFolderIcon = 0xe2c7;   // folder
constexpr quint32 kTenantColor = 0xff1565c0;
constexpr quint32 kFolderColor = 0xffe6a100;

inline DocKey tenant(qint64 id) {
    return {id, DocType::tenant};
}
inline DocKey folder(qint64 id) {
    return {id, DocType::folder};
}

inline DocNode tenantNode(qint64 id, const QString& title, bool expanded = false) {
    return DocNode({.id = id,
                    .title = title,
                    .icon = kBusinessIcon,
                    .iconColor = kTenantColor,
                    .type = DocType::tenant,
                    .isExpanded = expanded});
}

inline DocNode folderNode(qint64 id, DocKey parent, const QString& title, bool expanded = false) {
    return DocNode({.id = id,
                    .parentId = parent.id,
                    .parentType = parent.type,
                    .title = title,
                    .icon = kFolderIcon,
                    .iconColor = kFolderColor,
                    .type = DocType::folder,
                    .isExpanded = expanded});
}

// Tenant 1 "Verwaltung" (expanded) with folders 10 "Verträge" (expanded;
// subfolders 11 "Miete" with 111 "2024" below it, 12 "Versicherungen") and
// 20 "Protokolle"; tenant 2 "Schule" (collapsed) with folder 30 "Klassen".
inline QList<DocNode> smallDocumentTree() {
    return {
        tenantNode(1, QStringLiteral("Verwaltung"), true),
        folderNode(10, tenant(1), QStringLiteral("Verträge"), true),
        folderNode(11, folder(10), QStringLiteral("Miete")),
        folderNode(111, folder(11), QStringLiteral("2024")),
        folderNode(12, folder(10), QStringLiteral("Versicherungen")),
        folderNode(20, tenant(1), QStringLiteral("Protokolle")),
        tenantNode(2, QStringLiteral("Schule")),
        folderNode(30, tenant(2), QStringLiteral("Klassen")),
    };
}

// A window of drawer size holding one view.
template <class View> struct Drawer {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    View* view = nullptr;

    explicit Drawer(typename View::Config config, QSize size = QSize(320, 480)) {
        window->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        view = new View(std::move(config));
        layout->addWidget(view);
        window->resize(size);
        window->show();
    }
    [[nodiscard]] bool exposed() { return QTest::qWaitForWindowExposed(window.get()); }
};

// Centre of a part of a node's row, in viewport coordinates.
inline QPoint pointOf(const orv::SuperTreeViewBase* view, const orv::TreeKey& key,
                      orv::SuperTreeViewBase::RowPart part) {
    const QModelIndex index = view->treeModel()->indexOf(key);
    const orv::SuperTreeNodeTile tile = view->tileOf(index);
    switch (part) {
    case orv::SuperTreeViewBase::RowPart::expander:
        return tile.expander.center();
    case orv::SuperTreeViewBase::RowPart::checkbox:
        return tile.checkbox.center();
    case orv::SuperTreeViewBase::RowPart::tile:
        return QPoint(tile.tile.left() + 2, tile.tile.center().y());
    case orv::SuperTreeViewBase::RowPart::row:
    case orv::SuperTreeViewBase::RowPart::none:
        break;
    }
    return tile.title.center();
}

// The rows on screen, top to bottom: two blanks per level, the arrow of an
// expander ("v" open, ">" closed), "[x]"/"[ ]" for a check box and "*" for
// the selected row.
inline QStringList visibleRows(const orv::SuperTreeViewBase* view) {
    QStringList rows;
    const int height = view->viewport()->height();
    for (QModelIndex index = view->indexAt(QPoint(20, 0)); index.isValid(); index = view->indexBelow(index)) {
        const QRect tile = view->tileOf(index).tile;
        if (tile.top() >= height)
            break;
        if (tile.bottom() < 0)
            continue;
        int depth = 0;
        for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
            ++depth;
        QString text = QString(2 * depth, QLatin1Char(' '));
        if (index.model()->hasChildren(index))
            text += index.data(orv::SuperTreeModel::IsExpandedRole).toBool() ? QStringLiteral("v ")
                                                                             : QStringLiteral("> ");
        if (view->showCheckboxes())
            text += index.data(orv::SuperTreeModel::IsCheckedRole).toBool() ? QStringLiteral("[x] ")
                                                                            : QStringLiteral("[ ] ");
        text += index.data(Qt::DisplayRole).toString();
        if (index.data(orv::SuperTreeModel::IsSelectedRole).toBool())
            text += QStringLiteral(" *");
        rows << text;
    }
    return rows;
}

} // namespace tree_widgets
