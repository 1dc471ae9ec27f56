// The sign-in page in the real root window, offscreen, driven by keys and taps against the fake
// back-end.

#include "account_paths.h"
#include "app_harness.h"
#include "view_test.h"

#include "core/config/app_config.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

using ViewTest::AppHarness;
using ViewTest::findItem;

using AccountPaths::kProfile;
using AccountPaths::kSessions;

class LoginPageTest : public QObject
{
    Q_OBJECT
private:
    ViewTest::WarningCatcher m_warnings;
    std::unique_ptr<AppHarness> m_app;

    QQuickWindow *window() const { return m_app->window(); }
    QQuickItem *item(const char *name) const { return findItem(window(), QString::fromLatin1(name)); }
    QString text(const char *name) const
    {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QStringLiteral("<none>");
    }
    QString error() const
    {
        QQuickItem *line = item("errorLine");
        return line ? line->property("text").toString() : QString();
    }

    // Types into a field after tapping it, as a cashier does.
    void fill(const char *field, const QString &value)
    {
        ViewTest::click(item(field));
        QTRY_VERIFY(item(field)->hasActiveFocus());
        ViewTest::typeText(window(), value);
    }

private slots:
    void initTestCase() { m_warnings.listen(); }
    void init()
    {
        m_app = std::make_unique<AppHarness>();
        QVERIFY(m_app->start());
        QTRY_COMPARE(m_app->homeName(), QStringLiteral("loginPage"));
    }

    void cleanup()
    {
        m_app.reset();
        const QString heard = m_warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
    }

    void opensWithTheAccountFieldFocused()
    {
        QTRY_VERIFY(item("usernameField")->hasActiveFocus());
        QCOMPARE(text("loginButton"), QStringLiteral("登录"));
        QCOMPARE(item("passwordField")->property("echoMode").toInt(), 2); // TextInput.Password
        QCOMPARE(item("passwordField")->property("passwordCharacter").toString(), QStringLiteral("•"));
        // Exactly these: the page adds the flags up, so a flag named twice would carry into another.
        QCOMPARE(item("passwordField")->property("inputMethodHints").toInt(),
                 int(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase));
        QCOMPARE(text("serverCaption"), AppConfig::baseUrl());
        ViewTest::saveScreenshot(window(), QStringLiteral("login-empty"));
    }

    void blankFieldsSendNothing_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::newRow("account of blanks") << QStringLiteral("   ") << QStringLiteral("secret");
        QTest::newRow("no password") << QStringLiteral("cashier") << QString();
    }
    void blankFieldsSendNothing()
    {
        QFETCH(QString, account);
        QFETCH(QString, password);
        fill("usernameField", account);
        fill("passwordField", password);
        ViewTest::click(item("loginButton"));
        QTRY_COMPARE(error(), QStringLiteral("请输入账号和密码"));
        QTest::qWait(50);
        QVERIFY(m_app->backend.requests().isEmpty());
    }

    // Enter in the account field goes on to the password; Enter there signs in, with the account
    // trimmed and the password exactly as typed.
    void enterKeysSignInWithThePasswordAsTyped()
    {
        m_app->enqueueSignIn();
        QTRY_VERIFY(item("usernameField")->hasActiveFocus());
        ViewTest::typeText(window(), QStringLiteral("  cashier "));
        QTest::keyClick(window(), Qt::Key_Return);
        QTRY_VERIFY(item("passwordField")->hasActiveFocus());
        ViewTest::typeText(window(), QStringLiteral(" p w "));
        QTest::keyClick(window(), Qt::Key_Return);

        QTRY_COMPARE(m_app->homeName(), QStringLiteral("posPage"));
        QCOMPARE(m_app->backend.count("POST", kSessions), 1);
        const QJsonObject body = m_app->backend.requests().first().json();
        QCOMPARE(body.value(QStringLiteral("username")).toString(), QStringLiteral("cashier"));
        QCOMPARE(body.value(QStringLiteral("password")).toString(), QStringLiteral(" p w "));
    }

    void failuresShowUnderTheForm_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("profile"); // "" for no profile request
        QTest::addColumn<QString>("expected");
        QTest::newRow("offline") << true << QString()
                                 << QStringLiteral("网络已断开：这次操作没有提交，网络恢复后请重试");
        QTest::newRow("back-end refusal") << false << QString() << QStringLiteral("账号或密码错误");
        QTest::newRow("unreadable profile") << false << QStringLiteral("{\"current_shop\":\"一号店\"}")
                                            << QStringLiteral("登录异常：服务端返回的账号资料无法识别");
    }
    void failuresShowUnderTheForm()
    {
        QFETCH(bool, offline);
        QFETCH(QString, profile);
        QFETCH(QString, expected);
        if (offline) {
            m_app->connectivity.setReading(ScriptedConnectivitySource::Reading::Offline);
            m_app->connectivity.report(false);
        }
        if (profile.isEmpty()) {
            m_app->backend.enqueue("POST", kSessions, FakeAnswer::envelope(1, QStringLiteral("账号或密码错误")));
        } else {
            m_app->backend.enqueue("POST", kSessions,
                                   FakeAnswer::ok(QJsonObject{{QStringLiteral("token"), QStringLiteral("t")}}));
            m_app->backend.enqueue("GET", kProfile,
                                   FakeAnswer::raw(200, R"({"code":0,"msg":"ok","data":)" + profile.toUtf8() + "}"));
        }
        // What was wrong with a profile goes to the log, in English, not to the screen.
        if (!profile.isEmpty()) {
            const QRegularExpression detail(QStringLiteral("profile.*current_shop"));
            QTest::ignoreMessage(QtWarningMsg, detail);
            m_warnings.expect(detail);
        }
        fill("usernameField", QStringLiteral("cashier"));
        fill("passwordField", QStringLiteral("secret"));
        ViewTest::click(item("loginButton"));

        QTRY_VERIFY(!error().isEmpty());
        QCOMPARE(error(), expected);
        QCOMPARE(m_app->backend.count("POST", kSessions), offline ? 0 : 1);
        // The fields keep what was typed and the button is usable again.
        QCOMPARE(item("usernameField")->property("text").toString(), QStringLiteral("cashier"));
        QVERIFY(item("loginButton")->isEnabled());
        QCOMPARE(m_app->homeName(), QStringLiteral("loginPage"));
        if (!offline && profile.isEmpty())
            ViewTest::saveScreenshot(window(), QStringLiteral("login-error"));
    }

    // A desk whose back-end address is plain http to another machine sends nothing, the password
    // least of all, and says why under the form. The fake back-end stands in as the proxy every
    // request goes through, so its log shows whatever would have reached the network.
    void clearTextToAnotherMachineIsRefused()
    {
        FakeBackend proxy;
        QNetworkAccessManager network;
        network.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port()));
        const auto done = qScopeGuard([this] { m_app.reset(); });
        m_app.reset();
        m_app = std::make_unique<AppHarness>(QStringLiteral("http://192.168.1.20:8080"), &network);
        QVERIFY(m_app->start());
        QTRY_COMPARE(m_app->homeName(), QStringLiteral("loginPage"));
        fill("usernameField", QStringLiteral("cashier"));
        fill("passwordField", QStringLiteral("secret"));
        ViewTest::click(item("loginButton"));

        QTRY_VERIFY(!error().isEmpty());
        QVERIFY2(error().startsWith(QStringLiteral("服务器地址未加密，已拒绝连接")), qPrintable(error()));
        QVERIFY(item("loginButton")->isEnabled());
        QTest::qWait(50);
        QCOMPARE(proxy.requests().size(), 0);
        ViewTest::saveScreenshot(window(), QStringLiteral("login-clear-text-refused"));
    }

    // A new attempt clears the old error as soon as it starts; while it runs the button spins.
    void newAttemptClearsTheError()
    {
        m_app->backend.enqueue("POST", kSessions, FakeAnswer::envelope(1, QStringLiteral("账号或密码错误")));
        fill("usernameField", QStringLiteral("cashier"));
        fill("passwordField", QStringLiteral("wrong"));
        ViewTest::click(item("loginButton"));
        QTRY_COMPARE(error(), QStringLiteral("账号或密码错误"));

        m_app->backend.enqueue("POST", kSessions, FakeAnswer::envelope(1, QStringLiteral("账号已停用")).after(800));
        ViewTest::click(item("loginButton"));
        QTRY_VERIFY(!item("errorLine"));
        QVERIFY(item("loginButton")->property("busy").toBool());
        QVERIFY(!item("loginButton")->isEnabled());
        QTest::qWait(300); // the spinner fades in
        ViewTest::saveScreenshot(window(), QStringLiteral("login-busy"));
        QTRY_COMPARE(error(), QStringLiteral("账号已停用"));
        QVERIFY(item("loginButton")->isEnabled());
    }

    // What a screen reader reads (and UI automation finds) for every control of the page: a role,
    // a name that begins with the text the control shows, and "disabled" while it cannot be used;
    // once at rest, once while a sign-in and an update check run.
    void controlsSayWhatTheyShow()
    {
        const auto disabledControls = [this] {
            QStringList found;
            QStringList disabled;
            for (const auto &control : ViewTest::tappableControls(item("loginPage"))) {
                found.append(control.item->objectName());
                if (control.readsDisabled)
                    disabled.append(control.item->objectName());
            }
            for (const char *expected : {"usernameField", "passwordField", "loginButton", "checkUpdateButton"})
                if (!found.contains(QString::fromLatin1(expected)))
                    return QStringList{QStringLiteral("(not found) ") + QString::fromLatin1(expected)};
            return disabled;
        };
        QTRY_VERIFY(item("usernameField")->hasActiveFocus());
        QCOMPARE(ViewTest::misreadControls(item("loginPage")), QStringList());
        QCOMPARE(disabledControls(), QStringList());

        // Both answers stay out until the controls have been read, however busy the machine is.
        m_app->backend.enqueue("GET", QStringLiteral("/api/app/version"), FakeAnswer::json(QJsonObject{}).heldBack());
        m_app->backend.enqueue("POST", kSessions, FakeAnswer::envelope(1, QStringLiteral("账号或密码错误")).heldBack());
        ViewTest::click(item("checkUpdateButton"));
        fill("usernameField", QStringLiteral("cashier"));
        fill("passwordField", QStringLiteral("secret"));
        ViewTest::click(item("loginButton"));
        QTRY_VERIFY(!item("loginButton")->isEnabled());
        QVERIFY(!item("checkUpdateButton")->isEnabled());
        QCOMPARE(ViewTest::misreadControls(item("loginPage")), QStringList());
        QCOMPARE(disabledControls(), QStringList({QStringLiteral("loginButton"), QStringLiteral("checkUpdateButton")}));
        QTRY_VERIFY(m_app->backend.count("GET", QStringLiteral("/api/app/version")) == 1
                    && m_app->backend.count("POST", kSessions) == 1);
        QCOMPARE(m_app->backend.releaseHeld(), 2);
        QTRY_COMPARE(error(), QStringLiteral("账号或密码错误"));
    }

    // The same page as a screen reader reads it once started: every text as it shows, every
    // control by its title, the password field too (Qt names no password field: its title is read
    // from its description) and flagged as one, so its text is never spoken.
    void aScreenReaderReadsThePageAsShown()
    {
        QTRY_VERIFY(item("usernameField")->hasActiveFocus());
        fill("passwordField", QStringLiteral("secret"));
        const ViewTest::ScreenReader reader;
        const QStringList faults =
            ViewTest::misreadControls(item("loginPage")) + ViewTest::unreadTexts(item("loginPage"));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        const std::optional<ViewTest::AccessibleNode> account = ViewTest::accessibleNode(item("usernameField"));
        QVERIFY(account);
        QCOMPARE(account->name, QStringLiteral("账号 / 手机号"));
        const std::optional<ViewTest::AccessibleNode> password = ViewTest::accessibleNode(item("passwordField"));
        QVERIFY(password);
        QCOMPARE(password->role, QAccessible::EditableText);
        QVERIFY(password->state.passwordEdit);
        QCOMPARE(password->description, QStringLiteral("密码"));
    }

    void secondUpdateTapWhileCheckingDoesNothing()
    {
        QVERIFY(text("versionLine").startsWith(QStringLiteral("当前版本 ")));
        m_app->backend.enqueue(
            "GET", QStringLiteral("/api/app/version"),
            FakeAnswer::json(QJsonObject{{QStringLiteral("latest_version_name"), QStringLiteral("0.0.1")}}).after(400));
        QQuickItem *button = item("checkUpdateButton");
        ViewTest::click(button);
        QTRY_VERIFY(!button->isEnabled());
        QVERIFY(findItem(button, QStringLiteral("checkUpdateText"))->property("text").toString()
                == QStringLiteral("正在检查更新…"));
        ViewTest::click(button);
        QVERIFY(m_app->backend.waitForRequests(1));
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 3000);
        QCOMPARE(m_app->backend.count("GET", QStringLiteral("/api/app/version")), 1);
    }
};

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    LoginPageTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ui_login.moc"
