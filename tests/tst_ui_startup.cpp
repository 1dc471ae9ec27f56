// Start-up of the whole desk against the fake back-end: the waiting page, the restore of a stored
// session, the silent update check at 3 s on the driven clock, and signing out.

#include "account_paths.h"
#include "app_harness.h"
#include "view_test.h"

#include "ui/dialog_request.h"
#include "ui/dialog_service.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using ViewTest::AppHarness;
using ViewTest::findItem;

namespace {
using AccountPaths::kProfile;
const QString kVersion = QStringLiteral("/api/app/version");

QStringList openDialogs()
{
    QStringList types;
    for (auto *request : DialogService::instance()->openRequests())
        types.append(request->type());
    return types;
}
} // namespace

class StartupTest : public QObject
{
    Q_OBJECT
private:
    ViewTest::WarningCatcher m_warnings;
    std::unique_ptr<AppHarness> m_app;

    // "退出" of the top bar's "更多" menu.
    void signOutFromTheMenu()
    {
        ViewTest::click(findItem(m_app->window(), QStringLiteral("moreMenu")));
        QQuickItem *entry = nullptr;
        QTRY_VERIFY((entry = ViewTest::waitForItem(m_app->window(), QStringLiteral("menuEntry-logout"))) != nullptr);
        ViewTest::click(entry);
    }

private slots:
    void initTestCase() { m_warnings.listen(); }
    void init() { m_app = std::make_unique<AppHarness>(); }

    void cleanup()
    {
        for (auto *request : DialogService::instance()->openRequests())
            request->dismiss();
        m_app.reset();
        const QString heard = m_warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
    }

    // With a stored session the sign-in page is never made: the waiting page, then the frame.
    void storedSessionGoesStraightToTheWorkbench()
    {
        m_app->storeSession(QStringLiteral("tok-stored"));
        // The profile comes late enough for the waiting page to be drawn and pictured.
        m_app->backend.enqueue("GET", kProfile, FakeAnswer::ok(AppHarness::profile()).after(300));
        m_app->enqueueProfile();
        QVERIFY(m_app->start());
        QCOMPARE(m_app->homeName(), QStringLiteral("waitingPage"));
        ViewTest::saveScreenshot(m_app->window(), QStringLiteral("waiting"));

        QTRY_COMPARE(m_app->homeName(), QStringLiteral("posPage"));
        QCOMPARE(m_app->homes(), QStringList({QStringLiteral("waitingPage"), QStringLiteral("posPage")}));
        QCOMPARE(m_app->backend.requests().first().header("Authorization"), QByteArray("Bearer tok-stored"));
        QTRY_COMPARE(findItem(m_app->window(), QStringLiteral("contextLabel"))->property("text").toString(),
                     QStringLiteral("禾岚记一号店 · 一楼档口 · 王小明"));
        QTest::qWait(300);
        ViewTest::saveScreenshot(m_app->window(), QStringLiteral("workbench-after-restore"));
    }

    // The silent check runs at 3 s of the app clock, over the sign-in page, and opens its dialog
    // there.
    void silentUpdateCheckAfterThreeSeconds()
    {
        m_app->enqueueUpdateOffer();
        QVERIFY(m_app->start());
        QTRY_COMPARE(m_app->homeName(), QStringLiteral("loginPage"));
        m_app->clock.advance(2999);
        QTest::qWait(50);
        QCOMPARE(m_app->backend.count("GET", kVersion), 0);
        m_app->clock.advance(1);
        QVERIFY(m_app->backend.waitForRequests(1));
        QCOMPARE(m_app->backend.count("GET", kVersion), 1);
        QTRY_COMPARE(openDialogs(), QStringList({QStringLiteral("UpdateDialog")}));
        QCOMPARE(m_app->homeName(), QStringLiteral("loginPage"));
        // Once per start.
        m_app->clock.advance(10000);
        QTest::qWait(50);
        QCOMPARE(m_app->backend.count("GET", kVersion), 1);
    }

    // Sign-out asks first; only a yes signs out, and the sign-in page shows again.
    void signOutReturnsToTheSignInPage()
    {
        m_app->storeSession(QStringLiteral("tok-stored"));
        m_app->enqueueProfile();
        QVERIFY(m_app->start());
        QTRY_COMPARE(m_app->homeName(), QStringLiteral("posPage"));
        QTRY_VERIFY(ViewTest::popupsSettled(m_app->window()));

        signOutFromTheMenu();
        QTRY_VERIFY(findItem(m_app->window(), QStringLiteral("confirmCancel")));
        QTRY_VERIFY(ViewTest::popupsSettled(m_app->window()));
        QCOMPARE(findItem(m_app->window(), QStringLiteral("dialogTitle"))->property("text").toString(),
                 QStringLiteral("退出登录"));
        ViewTest::click(findItem(m_app->window(), QStringLiteral("confirmCancel")));
        QTRY_VERIFY(openDialogs().isEmpty());
        QCOMPARE(m_app->homeName(), QStringLiteral("posPage"));

        m_app->backend.enqueue("POST", AccountPaths::kLogout, FakeAnswer::ok());
        signOutFromTheMenu();
        QTRY_VERIFY(findItem(m_app->window(), QStringLiteral("confirmAccept")));
        QTRY_VERIFY(ViewTest::popupsSettled(m_app->window()));
        ViewTest::click(findItem(m_app->window(), QStringLiteral("confirmAccept")));

        QTRY_COMPARE(m_app->homeName(), QStringLiteral("loginPage"));
        QCOMPARE(m_app->backend.count("POST", AccountPaths::kLogout), 1);
        QCOMPARE(m_app->homes().last(), QStringLiteral("loginPage"));
    }
};

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    StartupTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ui_startup.moc"
