/*
 * Gives the drawer tests a signed-in session, a loaded folder tree and a window for dialogs, so
 * that a test only has to act and check. The constructor signs the user in, scripts the folder
 * list and waits until the tree has its value. After that a test calls the code under test, reads
 * and answers the open dialog through the helpers, and looks at the requests the gateway recorded.
 * A fixture that cannot be set up ends the run with qFatal instead of failing a single check.
 */
#pragma once

#include <QFileDialog>
#include <QLineEdit>
#include <QtTest>

#include "core/components/widgets/app_text_field.h"
#include "core/messages/app_message_bus.h"
#include "core/permissions/module_keys.h"
#include "core/widgets/elided_label.h"
#include "modules/document/edit_dialogs/dialog_window.h"
#include "modules/document/state/tree/document_tree_ui.h"
#include "modules/document/state/tree/document_treeview_mapper.h"
#include "modules/document/views/views_fixture.h"
#include "support/open_dialogs.h"
#include "support/session_fixture.h"

namespace orv::test {

constexpr qint64 kUserId = 21;
constexpr int kOtherTenant = 2;

// One recorded folder command, unpacked: what was to be done and the folder it carried.
struct SentFolder {
    communicator::ProtoOperation operation = communicator::CRUD_UNSPECIFIED;
    document::ProtoDocumentFolder folder;
};

// Dora (user 21) signed in to tenant 1, whose drawer tree holds 1 > 2 > 3,
// 1 > 6 (read only), root 4, and root 5 shared in by tenant 2. The window
// hosts the dialogs the drawer asks with.
struct DrawerFixture {
    // Each entry is id, parent id, tenant and right, with parent 0 for a root folder. Right 0 is
    // read only, and the permissions entry needs 2: folder 1 has it, folder 2 with right 1 does
    // not.
    const ServedList served{{1, 0, kTenant, 2}, {2, 1, kTenant, 1}, {3, 2, kTenant, 1},
                            {6, 1, kTenant, 0}, {4, 0, kTenant, 2}, {5, 0, kOtherTenant, 2}};
    // Declared before the window, so it is destroyed after it and the widgets never outlive the
    // scope they were built on.
    SessionLife life;
    DialogWindow w;
    DocumentTreeUi* tree = nullptr;

    // Without load the test scripts the folder list and reads the tree.
    explicit DrawerFixture(bool load = true) {
        life.auth.server.setActionPermissions(moduleCatalogue());
        // The claims name kTenant alone; folder 5 of the other tenant comes in through the folder
        // list.
        life.addUser("dora", kUserId, maskClaims({{kTenant, moduleReadBits({ModuleKeys::documents})}}));
        life.seedTokensFor("dora");
        if (!life.settled() || !life.session().state().hasValue())
            qFatal("no session");
        if (!load)
            return;
        // Scripted before the provider is read, because that read starts the load.
        life.gateway.reply(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT,
                           Reply::stream(folderStream(served)));
        tree = &scope().read(documentTreeUiProvider, kTenant);
        if (!QTest::qWaitFor([this] { return tree->state().hasValue(); }))
            qFatal("the tree never loaded");
    }

    AppScope& scope() { return life.scope(); }
    // The tree pointer stays null in a fixture built without load, so this and node() need a
    // loaded one.
    const DocumentTreeController& controller() const { return *tree->tree()->treeController; }
    DocumentTreeNode node(const TreeKey_& key) const {
        const auto n = controller().getNode(key);
        if (!n)
            qFatal("no such node");
        return *n;
    }

    QList<SentFolder> sentFolders() const {
        QList<SentFolder> out;
        for (const RecordedRequest& r : life.gateway.requests()) {
            if (!r.command || r.action() != communicator::DOC_COMMAND_DOCUMENT_FOLDER)
                continue;
            SentFolder s{r.command->operation(), {}};
            // A truthy result means the payload could not be unpacked.
            if (wire::unpackInto(r.command->data(), s.folder))
                qFatal("a folder command without a folder");
            out.append(s);
        }
        return out;
    }
    // Counts queries and commands alike; compare with an earlier count to see a reload.
    int requestsOf(int action) const {
        int n = 0;
        for (const RecordedRequest& r : life.gateway.requests())
            n += r.action() == action ? 1 : 0;
        return n;
    }
    QStringList notices() {
        QStringList out;
        // A notice without a title starts with the bar, as in "|text".
        for (const AppMessage& m : scope().read(appMessageBusProvider).state())
            out.append(m.title.value_or(QString()) + QLatin1Char('|') + m.text);
        return out;
    }

    // The open dialog's title and message, as one text.
    AppDialog* dialog() const { return w.dialog(); }
    QString dialogTitle() const { return dialog() ? dialog()->titleLabel()->text() : QString(); }
    QString dialogText() const {
        QStringList texts;
        // findChildren leaves out the object it is called on, so a body that is itself the label
        // is added here.
        if (auto* own = qobject_cast<QLabel*>(dialog()->body()))
            texts.append(own->text());
        for (QLabel* l : dialog()->body()->findChildren<QLabel*>())
            texts.append(l->text());
        return texts.join(QLatin1Char('\n'));
    }
    void press(const QString& button) {
        QAbstractButton* b = buttonOf(dialog(), button);
        if (!b)
            qFatal("no such button");
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Types into the open input dialog and answers OK.
    void answer(const QString& text) {
        auto* field = dialog()->findChild<AppTextField*>();
        // Typing replaces a prefilled name instead of adding to it.
        field->lineEdit()->selectAll();
        QTest::keyClicks(field->lineEdit(), text);
        press(QStringLiteral("OK"));
    }
    // Runs the pending events once, so a dialog they open is seen; it does not wait for a later
    // answer.
    bool noDialog() const {
        QCoreApplication::processEvents();
        return w.dialogs().isEmpty();
    }
};

} // namespace orv::test
