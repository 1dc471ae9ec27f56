// The update service over real sockets: the version check, the prompt bookkeeping on a driven
// clock, downloads with their retry, verification and refusals, and the installer hand-off.

#include "fake_backend.h"
#include "manual_clock.h"
#include "scripted_host_channel.h"
#include "task_outcome.h"

#include "core/api/api_transport.h"
#include "core/platform/host_channel.h"
#include "core/platform/memory_secure_store.h"
#include "core/storage/session_store.h"
#include "core/update/package_opener.h"
#include "core/update/update_exception.h"
#include "core/update/update_service.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>

namespace {

// One millisecond more than this is what the download test moves the clock by, so a hanging answer
// counts as timed out without the test waiting 20 real seconds.
constexpr qint64 kReceiveTimeoutMs = 20'000;
// Offers build their download address from this route and the fake back-end counts requests under
// it, so both sides have to use the same constant.
const QString kPackageRoute = QStringLiteral("/files/canteen.apk");

// Takes the place of the system's package handler: it notes every path it is given and answers
// with whatever the test put in failure. An empty optional means the package opened; a text is the
// reason it did not.
class ScriptedOpener : public PackageOpener
{
public:
    std::optional<QString> open(const QString &path) override
    {
        // The path is noted before the result is returned, so a test can tell "asked and failed"
        // from "not asked at all".
        opened.append(path);
        return failure;
    }

    std::optional<QString> failure;
    QStringList opened;
};

// Builds a repeatable body of the given size. The bytes run through a pattern of 23 values
// starting at seed: with 'a', index 0 gives 'a', index 1 gives 'a'+7 = 'h', and index 4 gives
// 'a'+(28 % 23) = 'f'. Another seed shifts every byte, so the result has the same length but
// another digest, which is how tests make a corrupt package that a size check alone would not
// catch.
QByteArray packageBytes(int size, char seed = 'a')
{
    // The array starts uninitialized because the loop writes every position; a loop that skipped
    // one would make the digests differ from run to run.
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(seed + (i * 7) % 23);
    return bytes;
}

// The digits come out in lower case, which matters where a test compares them or turns them to
// upper case on purpose.
QString hex(const QByteArray &bytes, QCryptographicHash::Algorithm algorithm)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, algorithm).toHex());
}

// Everything one service needs: the fake back-end, a driven clock, storage in memory and a package
// folder of its own.
struct Rig
{
    // The order of these members is part of the design. The transport's initializer asks the
    // back-end for its address and takes pointers to session and clock, and session points at
    // storage, so each must be declared before its user. Destruction runs in reverse, so the
    // service goes before the transport, clock, installer and opener it was given.
    FakeBackend backend;
    ManualClock clock;
    MemorySecureStore storage;
    SessionStore session{&storage};
    ApiTransport transport;
    ScriptedHostChannel installer{QStringLiteral("vantok/installer")};
    ScriptedOpener opener;
    QTemporaryDir temp;
    std::unique_ptr<UpdateService> service;
    // 96 KiB, that is 98304 bytes; offer() derives the announced size and both digests from these
    // bytes, so they agree unless a test changes the offer.
    QByteArray package = packageBytes(96 * 1024);
    // What the package folder has free; unknown (the check passes) by default.
    qint64 freeBytes = -1;

    // baseUrl: the transport's base address; the fake back-end's by default. cap: the most a
    // package may hold; the service's own default when 0.
    explicit Rig(const QString &baseUrl = QString(), qint64 cap = 0)
        : transport(ApiTransportSettings{baseUrl.isEmpty() ? backend.baseUrl() : baseUrl}, &session, &clock)
    {
        // A fixed start keeps prompt times and time-outs independent of the machine's clock; from
        // here time moves only when a test advances it.
        clock.setNow(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
        UpdateServiceOptions options;
        // A folder below temp, not temp itself, and not created here. That lets tests check that a
        // refused offer left temp completely empty, and that a symbolic link or an open folder can
        // be put there first.
        options.packageDir = temp.path() + QStringLiteral("/packages");
        // The installed version that checks report to the back-end; the offer below is 1.4.0 with
        // code 31, so it is newer than code 25.
        options.readVersion = [] { return InstalledVersion{QStringLiteral("1.3.0"), QStringLiteral("25")}; };
        if (cap > 0)
            options.downloadCap = cap;
        // The lambda reads freeBytes at the time of the call, so a test may change the free space
        // after the service is built. It holds this, so a Rig must stay where it was constructed.
        options.freeSpace = [this](const QString &) { return freeBytes; };
        service = std::make_unique<UpdateService>(&transport, &session, &clock, &installer, &opener, options);
    }

    QString packageDir() const { return service->packageDir(); }

    // Describes the current package truthfully: matching size, MD5 and SHA-256, served from the
    // fake back-end. Tests that need a bad offer take this one and spoil a single field, so a
    // refusal can be traced to that field.
    UpdateInfo offer() const
    {
        UpdateInfo info;
        info.versionName = QStringLiteral("1.4.0");
        info.versionCode = 31;
        info.downloadUrl = backend.baseUrl() + kPackageRoute;
        info.fileSize = package.size();
        info.md5 = hex(package, QCryptographicHash::Md5);
        info.sha256 = hex(package, QCryptographicHash::Sha256);
        return info;
    }

    FakeAnswer packageAnswer(const QByteArray &bytes) const
    {
        return FakeAnswer::raw(200, bytes).withHeader("Content-Type", "application/vnd.android.package-archive");
    }

    // Files in the package folder.
    QStringList packageFiles() const { return QDir(packageDir()).entryList(QDir::Files | QDir::Hidden); }
};

// The parent folder must exist already, since QFile does not create it. QVERIFY in a helper
// returns from the helper only: a failed open marks the test as failed, but the caller runs on.
// The file is closed when the local object goes out of scope, so the bytes are on disk for the
// caller's next step.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Each slot with a matching _data slot runs once per row, and each run builds its own Rig, so
// back-end, clock, storage and temporary folder start fresh. The exception is the user's cache
// folder, which the default case of packageFolderIsTheUsersOwn has to clear itself. Tasks are
// started with startTask and then awaited by spinning the event loop, because the fake server
// needs that loop to answer.
class UpdateServiceTest : public QObject
{
    Q_OBJECT
private slots:
    // The user's cache folder of this test, not the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void checkAsksWithTheInstalledVersion()
    {
        Rig rig;
        // The session must be stored before the check starts, because the Authorization header
        // verified below is built from it.
        QCoro::waitFor(rig.session.save(QStringLiteral("tok")));
        // The answer carries the name and code joined as "1.4.0+31" and the digest in upper case;
        // the checks below expect 1.4.0 and 31 apart and the digest as "ab".
        rig.backend.enqueue("GET", QStringLiteral("/api/app/version"),
                            FakeAnswer::ok(QJsonObject{{"latest_version_name", "1.4.0+31"},
                                                       {"download_url", "https://dl.example.com/c.apk"},
                                                       {"sha256", "AB"}}));
        auto out = startTask(rig.service->checkUpdate());
        QVERIFY(QTest::qWaitFor([&] { return out->done; }, 5000));
        QVERIFY(out->value);
        const UpdateCheckResult &result = *out->value;
        QCOMPARE(result.failed, false);
        QCOMPARE(result.currentLabel(), QStringLiteral("1.3.0(25)"));
        QVERIFY(result.info);
        QCOMPARE(result.info->versionName, QStringLiteral("1.4.0"));
        QCOMPARE(result.info->versionCode, qint64(31));
        QCOMPARE(result.info->sha256, QStringLiteral("ab"));

        const FakeRequest request = rig.backend.last();
        // The raw query is compared as one string, so the order of the parameters is fixed as well
        // as their values.
        QCOMPARE(request.rawQuery,
                 QByteArray("client_type=canteen&platform=ios&version_code=25&version_name=1.3.0&channel=official"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(rig.service->currentVersionLabel(), QStringLiteral("1.3.0(25)"));
    }

    // A failed check and a check that found nothing both arrive as values without info; the failed
    // flag is what tells them apart. Status 500, status 404 and bodies that are not a JSON object
    // count as failures, while a proper answer saying there is no update does not.
    void checkReportsFailureWithoutRaising_data()
    {
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<bool>("failed");
        QTest::newRow("server error") << FakeAnswer::json(QJsonObject{{"msg", "boom"}}, 500) << true;
        QTest::newRow("not found") << FakeAnswer::raw(404, "") << true;
        QTest::newRow("body is an array") << FakeAnswer::raw(200, "[1,2]") << true;
        QTest::newRow("body is not JSON") << FakeAnswer::raw(200, "<html>") << true;
        QTest::newRow("nothing newer") << FakeAnswer::ok(QJsonObject{{"has_update", false}}) << false;
    }
    void checkReportsFailureWithoutRaising()
    {
        QFETCH(FakeAnswer, answer);
        QFETCH(bool, failed);
        Rig rig;
        rig.backend.enqueue("GET", QStringLiteral("/api/app/version"), answer);
        auto out = startTask(rig.service->checkUpdate());
        QVERIFY(QTest::qWaitFor([&] { return out->done; }, 5000));
        // This comes before value is read: had the task raised, there would be no result to
        // dereference in the next check.
        QVERIFY(!out->error);
        QCOMPARE(out->value->failed, failed);
        QVERIFY(!out->value->info);
        QCOMPARE(rig.backend.count("GET", QStringLiteral("/api/app/version")), 1); // never retried
    }

    // Pins the limit from both sides on the driven clock: at 14,900 ms the check is still waiting,
    // and at 15,100 ms it must have ended as a failure.
    void checkGivesUpAfterFifteenSecondsWithoutAnswer()
    {
        Rig rig;
        rig.backend.enqueue("GET", QStringLiteral("/api/app/version"), FakeAnswer::hang());
        auto out = startTask(rig.service->checkUpdate());
        // The request has to be under way before time moves, or the advance could pass before the
        // time-out starts counting. The short wait after it lets pending events run.
        QVERIFY(rig.backend.waitForRequests(1));
        QTest::qWait(20);
        rig.clock.advance(14'900);
        // Gives a time-out that fired too early the chance to show up before the next line claims
        // that the check is still running.
        QTest::qWait(20);
        QVERIFY(!out->done);
        rig.clock.advance(200);
        QVERIFY(QTest::qWaitFor([&] { return out->done; }, 5000));
        QCOMPARE(out->value->failed, true);
    }

    // Each row stores an ignored code, a last prompt time, or both, and states whether the offer
    // with code 31 stays quiet. Only the very code that was ignored silences it: 30 does not cover
    // 31. The prompt pause lies between 23 and 25 hours here; promptPauseRunsOutAfterADay narrows
    // it down.
    void decidesWhetherToStayQuiet_data()
    {
        QTest::addColumn<bool>("force");
        QTest::addColumn<qint64>("ignoredCode"); // -1: none stored
        QTest::addColumn<int>("promptedHoursAgo"); // 0: never; negative: in the future
        QTest::addColumn<bool>("skip");
        QTest::newRow("nothing stored") << false << qint64(-1) << 0 << false;
        QTest::newRow("ignored this code") << false << qint64(31) << 0 << true;
        QTest::newRow("ignored an older code") << false << qint64(30) << 0 << false;
        QTest::newRow("prompted 23 h ago") << false << qint64(-1) << 23 << true;
        QTest::newRow("prompted 25 h ago") << false << qint64(-1) << 25 << false;
        // Minus five hours ago becomes a prompt time five hours ahead, as after the clock was set
        // back; the offer stays quiet in that case too.
        QTest::newRow("prompt time in the future") << false << qint64(-1) << -5 << true;
        // Either stored value would silence the offer on its own (code 31 ignored, prompted one
        // hour ago), so this row shows that force overrides both.
        QTest::newRow("forced despite both") << true << qint64(31) << 1 << false;
    }
    void decidesWhetherToStayQuiet()
    {
        QFETCH(bool, force);
        QFETCH(qint64, ignoredCode);
        QFETCH(int, promptedHoursAgo);
        Rig rig;
        if (ignoredCode >= 0)
            QCoro::waitFor(rig.session.saveIgnoredUpdateCode(ignoredCode));
        // Zero stands for "never prompted", so nothing is written for it. The sign is turned
        // round: 23 gives addSecs(-82800), which is 23 hours back, and -5 gives addSecs(18000),
        // which is 5 hours ahead.
        if (promptedHoursAgo != 0)
            QCoro::waitFor(rig.session.saveLastUpdatePromptAt(rig.clock.now().addSecs(-3600LL * promptedHoursAgo)));
        UpdateInfo info = rig.offer();
        info.force = force;
        // QTEST fetches the expected value from the "skip" column itself, which is why that column
        // has no QFETCH above.
        QTEST(QCoro::waitFor(rig.service->shouldSkipPrompt(info)), "skip");
    }

    void promptPauseRunsOutAfterADay()
    {
        Rig rig;
        const UpdateInfo info = rig.offer();
        QCoro::waitFor(rig.service->markPrompted());
        QCOMPARE(QCoro::waitFor(rig.service->shouldSkipPrompt(info)), true);
        // One second short of 24 hours is still quiet; the further two seconds below bring it to
        // 24 hours and one second, where the prompt may appear again.
        rig.clock.advance(24LL * 3600 * 1000 - 1000);
        QCOMPARE(QCoro::waitFor(rig.service->shouldSkipPrompt(info)), true);
        rig.clock.advance(2000);
        QCOMPARE(QCoro::waitFor(rig.service->shouldSkipPrompt(info)), false);

        // Done after the pause has run out, so the quiet answer that follows can come only from
        // the ignored code.
        QCoro::waitFor(rig.service->ignoreVersion(info.versionCode));
        QCOMPARE(QCoro::waitFor(rig.service->shouldSkipPrompt(info)), true);
    }

    // Two attempts; "hang" answers are ended by the receive time-out on the driven clock.
    void downloadsWithOneRetry_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("error"); // "" for a verified package
        QTest::newRow("first answer") << QStringList{"good"} << "";
        QTest::newRow("time-out, then success") << QStringList{"hang", "good"} << "";
        QTest::newRow("time-out twice") << QStringList{"hang", "hang"} << "下载超时，请检查网络后重试";
        // A 404 is retried like a time-out and ends in the general download message, not in the
        // time-out or verification wording.
        QTest::newRow("server error twice") << QStringList{"404", "404"} << "下载失败，请稍后重试";
        QTest::newRow("wrong digest twice") << QStringList{"corrupt", "corrupt"} << "安装包校验失败，请稍后重试";
        QTest::newRow("wrong digest, then success") << QStringList{"corrupt", "good"} << "";
        QTest::newRow("larger than announced twice")
            << QStringList{"oversized", "oversized"} << "安装包校验失败，请稍后重试";
        // The two attempts fail in different ways and the message follows the last one; the first
        // failure is not reported.
        QTest::newRow("time-out, then wrong digest") << QStringList{"hang", "corrupt"} << "安装包校验失败，请稍后重试";
    }
    void downloadsWithOneRetry()
    {
        QFETCH(QStringList, answers);
        QFETCH(QString, error);
        Rig rig;
        // All answers are queued before the download starts, so that the second attempt finds its
        // answer waiting whenever the retry comes.
        for (const QString &answer : answers) {
            if (answer == QLatin1String("good"))
                rig.backend.enqueue("GET", kPackageRoute, rig.packageAnswer(rig.package));
            else if (answer == QLatin1String("corrupt"))
                rig.backend.enqueue("GET", kPackageRoute, rig.packageAnswer(packageBytes(rig.package.size(), 'b')));
            else if (answer == QLatin1String("oversized"))
                rig.backend.enqueue("GET", kPackageRoute, rig.packageAnswer(rig.package + rig.package));
            else if (answer == QLatin1String("hang"))
                rig.backend.enqueue("GET", kPackageRoute, FakeAnswer::hang());
            else
                rig.backend.enqueue("GET", kPackageRoute, FakeAnswer::raw(404, "missing"));
        }
        QList<std::pair<qint64, qint64>> progress;
        int verifications = 0;
        auto out = startTask(rig.service->downloadAndVerify(
            rig.offer(),
            [&](qint64 received, qint64 total) {
                progress.append({received, total});
            },
            [&] { ++verifications; }));
        // Walks through the attempts in step with the server: request i+1 must have arrived before
        // time is moved for it, otherwise the advance would be spent on the wrong attempt. Only a
        // hanging answer needs the clock; the others finish by themselves.
        for (int i = 0; i < answers.size(); ++i) {
            QVERIFY(rig.backend.waitForRequests(i + 1));
            if (answers.at(i) == QLatin1String("hang")) {
                QTest::qWait(20);
                rig.clock.advance(kReceiveTimeoutMs + 1);
            }
        }
        QVERIFY(QTest::qWaitFor([&] { return out->done; }, 5000));
        // An exact count, so a good first answer must not cause a second request and two failures
        // must not cause a third.
        QCOMPARE(rig.backend.count("GET", kPackageRoute), answers.size());
        const QString path = rig.service->packagePath(rig.offer());
        if (error.isEmpty()) {
            QCOMPARE(out->errorText(), QString());
            QCOMPARE(*out->value, path);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), rig.package);
            // packageFiles lists hidden files too, so a partial file under a dotted name would be
            // noticed as well.
            QCOMPARE(rig.packageFiles(), QStringList{QFileInfo(path).fileName()}); // no partial left
            QVERIFY(!progress.isEmpty());
            // The last report must be complete on both sides, 98304 of 98304, so a progress bar
            // ends full.
            QCOMPARE(progress.last(), std::make_pair(qint64(rig.package.size()), qint64(rig.package.size())));
        } else {
            QVERIFY(out->raised<UpdateException>([&](const UpdateException &e) { return e.message() == error; }));
            QCOMPARE(rig.packageFiles(), QStringList()); // nothing broken stays behind
        }
        // Verification is announced once for each body that arrived whole at the announced size.
        // "corrupt, good" gives 2, "hang, corrupt" gives 1, and time-outs, 404 answers and
        // oversized bodies give 0.
        QCOMPARE(verifications, int(answers.count(QStringLiteral("good")) + answers.count(QStringLiteral("corrupt"))));
    }

    void unreachableServerTwiceSaysNetworkUnavailable()
    {
        // A back-end address where nothing listens: both attempts are refused.
        QTcpServer probe;
        // Listening for a moment makes the system hand out a free port; after closing it,
        // connections to that number are refused at once and the test needs no time-out.
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 closedPort = probe.serverPort();
        probe.close();
        // The transport's base uses the same closed port as the download address. With the fake
        // back-end as base, the offer would be plain http on another port and be refused before
        // any connection was tried.
        Rig rig(QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
        UpdateInfo info = rig.offer();
        info.downloadUrl = QStringLiteral("http://127.0.0.1:%1%2").arg(closedPort).arg(kPackageRoute);
        auto out = startTask(rig.service->downloadAndVerify(info));
        QVERIFY(QTest::qWaitFor([&] { return out->done; }, 5000));
        QVERIFY(out->raised<UpdateException>(
            [](const UpdateException &e) { return e.message() == QStringLiteral("网络不可用，请检查网络后重试"); }));
        QCOMPARE(rig.packageFiles(), QStringList());
    }

    // A file already lying under the offer's name is not trusted by its name or size. It is
    // verified first, fails, and is replaced by one download.
    void staleFileWithWrongDigestIsDownloadedAgain()
    {
        Rig rig;
        const UpdateInfo info = rig.offer();
        QDir().mkpath(rig.packageDir());
        // The same size as the real package, so the digest is the only thing that gives it away.
        writeFile(rig.service->packagePath(info), packageBytes(rig.package.size(), 'z'));
        rig.backend.enqueue("GET", kPackageRoute, rig.packageAnswer(rig.package));
        int verifications = 0;
        auto out = startTask(rig.service->downloadAndVerify(info, {}, [&] { ++verifications; }));
        QVERIFY(QTest::qWaitFor([&] { return out->done; }, 5000));
        QCOMPARE(out->errorText(), QString());
        // Once for the file found on disk and once for the downloaded one.
        QCOMPARE(verifications, 2);
        QCOMPARE(rig.backend.count("GET", kPackageRoute), 1);
        QFile file(*out->value);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), rig.package);
    }

    // No answer is queued on purpose: a package that still verifies must be used without a
    // request. The same run also clears the folder, but only of files that carry the service's own
    // naming, both finished packages and .part leftovers of other versions.
    void verifiedPackageFromEarlierRunIsKeptAndStaleOnesGo()
    {
        Rig rig;
        UpdateInfo info = rig.offer();
        info.md5 = info.md5.toUpper(); // digests in upper case still match
        info.sha256 = info.sha256.toUpper();
        QDir().mkpath(rig.packageDir());
        const QString path = rig.service->packagePath(info);
        writeFile(path, rig.package);
        writeFile(rig.packageDir() + "/vantok-canteen-1.3.0-25.apk", "old");
        writeFile(rig.packageDir() + "/vantok-canteen-1.4.0-30.apk.part", "half");
        // A foreign name in the same folder must survive the clearing, and so must the file below,
        // which has a matching name but lies one level up.
        writeFile(rig.packageDir() + "/somebody-elses.apk", "keep");
        writeFile(rig.temp.path() + "/vantok-canteen-1.0.0-1.apk", "outside the package folder");

        auto out = startTask(rig.service->downloadAndVerify(info));
        QVERIFY(QTest::qWaitFor([&] { return out->done; }, 5000));
        QCOMPARE(out->errorText(), QString());
        QCOMPARE(*out->value, path);
        QCOMPARE(rig.backend.count("GET", kPackageRoute), 0);
        QStringList files = rig.packageFiles();
        // The expected list is in sorted order, so the listing is brought into the same order
        // before the comparison.
        files.sort();
        QCOMPARE(files, (QStringList{"somebody-elses.apk", "vantok-canteen-1.4.0-31.apk"}));
        QVERIFY(QFile::exists(rig.temp.path() + "/vantok-canteen-1.0.0-1.apk"));
    }

    // An offer without a size cannot fill the disk: an answer that never ends is cut at the cap, and
    // fetching the same endless answer again would only waste the line.
    void endlessDownloadWithoutSizeStopsAtTheCap()
    {
        // 256 KiB, reached after sixteen of the 16 KiB chunks that the endless answer repeats.
        constexpr qint64 cap = 256 * 1024;
        Rig rig(QString(), cap);
        UpdateInfo info = rig.offer();
        // Zero means that no size was announced, so neither the size comparison nor the check
        // before the download can stop this one; the cap is what remains.
        info.fileSize = 0;
        rig.backend.enqueue("GET", kPackageRoute, FakeAnswer::endless(QByteArray(16 * 1024, 'x'), 2));
        // A second answer is queued so that a mistaken retry would be served and would show up as
        // a second request in the count below.
        rig.backend.enqueue("GET", kPackageRoute, FakeAnswer::endless(QByteArray(16 * 1024, 'y'), 2));
        int verifications = 0;
        auto out = startTask(rig.service->downloadAndVerify(info, {}, [&] { ++verifications; }));
        QVERIFY(QTest::qWaitFor([&] { return out->done; }, 5000));
        // On failure this prints the error text that did arrive, which tells a wrong message from
        // a missing exception.
        QVERIFY2(out->raised<UpdateException>(
                     [](const UpdateException &e) { return e.message() == QStringLiteral("下载失败，请稍后重试"); }),
                 qPrintable(out->errorText()));
        QCOMPARE(rig.backend.count("GET", kPackageRoute), 1);
        QCOMPARE(verifications, 0);
        QCOMPARE(rig.packageFiles(), QStringList()); // neither the package nor the .part
    }

    // A cancelled download is not turned into an UpdateException with a message for the user. The
    // transport's own Cancelled error reaches the caller, no retry follows, and the partial file
    // is gone.
    void cancelPassesOnAtOnce()
    {
        Rig rig;
        rig.backend.enqueue("GET", kPackageRoute, rig.packageAnswer(rig.package).stallAfter(1000));
        auto out = startTask(rig.service->downloadAndVerify(rig.offer()));
        QVERIFY(rig.backend.waitForRequests(1));
        QTest::qWait(100); // the first bytes are in, then the server stalls
        // Called while the body is half received, which is the case where a partial file exists
        // and has to be removed.
        rig.service->cancelDownload();
        QVERIFY(QTest::qWaitFor([&] { return out->done; }, 5000));
        QVERIFY(out->raised<TransportError>(
            [](const TransportError &e) { return e.kind() == TransportFailure::Cancelled; }));
        QCOMPARE(rig.backend.count("GET", kPackageRoute), 1); // no second attempt
        QCOMPARE(rig.packageFiles(), QStringList());
        rig.service->cancelDownload(); // nothing runs any more: harmless
    }

    // The offer cannot make the desk fetch an unchecked package or write outside its folder.
    void refusesUnsafeOffers_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("error");
        QTest::newRow("no digests") << "no digests"
                                    << "安装包缺少校验信息，无法安全更新，请联系管理员";
        QTest::newRow("http on another host") << "other host"
                                              << "安装包下载地址不安全，已停止更新，请联系管理员";
        QTest::newRow("http on another port") << "other port"
                                              << "安装包下载地址不安全，已停止更新，请联系管理员";
        QTest::newRow("not a web address") << "file"
                                           << "安装包下载地址不安全，已停止更新，请联系管理员";
        // The package and its digests would come over a clear channel from another machine.
        QTest::newRow("http from the back-end's own address on another machine")
            << "lan back-end"
            << "安装包下载地址不安全，已停止更新，请联系管理员";
    }
    void refusesUnsafeOffers()
    {
        QFETCH(QString, what);
        QFETCH(QString, error);
        // The .invalid ending is reserved and does not resolve, so even a request sent by mistake
        // would reach no machine.
        const QString lanBase = QStringLiteral("http://pos.shop.invalid:8080");
        // In this one row the transport's base and the download address share the same host and
        // port. The refusal therefore shows that matching the back-end is not enough for plain
        // http when the back-end is not on this machine.
        Rig rig(what == QLatin1String("lan back-end") ? lanBase : QString());
        UpdateInfo info = rig.offer();
        if (what == QLatin1String("no digests")) {
            // Both digests have to go; clearing just one would leave the offer with something to
            // verify against.
            info.md5.clear();
            info.sha256.clear();
        } else if (what == QLatin1String("other host")) {
            // The same route and fake server under the name localhost, so the different host name
            // alone has to cause the refusal.
            info.downloadUrl = rig.backend.urlOn(QStringLiteral("localhost"), kPackageRoute);
        } else if (what == QLatin1String("lan back-end")) {
            info.downloadUrl = lanBase + kPackageRoute;
        } else if (what == QLatin1String("other port")) {
            info.downloadUrl = QStringLiteral("http://127.0.0.1:%1%2").arg(rig.backend.port() + 1).arg(kPackageRoute);
        } else {
            info.downloadUrl = QStringLiteral("file:///etc/passwd");
        }
        // The queued answer would make a wrongly permitted download succeed, so the refusal cannot
        // be mistaken for a failed fetch.
        rig.backend.enqueue("GET", kPackageRoute, rig.packageAnswer(rig.package));
        auto out = startTask(rig.service->downloadAndVerify(info));
        QVERIFY(QTest::qWaitFor([&] { return out->done; }, 5000));
        QVERIFY(out->raised<UpdateException>([&](const UpdateException &e) { return e.message() == error; }));
        // A request sent late would still have time to arrive before the count is read.
        QTest::qWait(20);
        QCOMPARE(rig.backend.requests().size(), 0);
        // Not even the package folder may exist: the refusal comes before anything is written.
        QCOMPARE(QDir(rig.temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }

    // The packages go to a folder of this user's alone: by default in the user's own cache (a
    // shared folder such as /tmp can be made first by another user of the machine), made with mode
    // 0700 or closed to that; a symbolic link in its place is not followed.
    void packageFolderIsTheUsersOwn_data()
    {
        QTest::addColumn<QString>("folder"); // "default", "open to others", "symbolic link"
        QTest::addColumn<QString>("error");
        QTest::newRow("default: the user's cache") << "default"
                                                   << "";
        QTest::newRow("left open to others") << "open to others"
                                             << "";
        QTest::newRow("a symbolic link in its place") << "symbolic link"
                                                      << "下载失败：安装包目录不可用";
    }
    void packageFolderIsTheUsersOwn()
    {
        QFETCH(QString, folder);
        QFETCH(QString, error);
        Rig rig;
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        QVERIFY(!cache.isEmpty());
        QString dir;
        if (folder == QLatin1String("open to others")) {
            dir = rig.temp.path() + QStringLiteral("/packages");
            // Qt's permission bits are hexadecimal digits for owner, user, group and other, so
            // 0x7777 gives read, write and execute to everyone.
            QVERIFY(QDir().mkdir(dir, QFileDevice::Permissions(0x7777)));
            // The mode given to mkdir is reduced by the process umask; setting it again makes sure
            // the folder really is open to others before the service sees it.
            QVERIFY(QFile::setPermissions(dir, QFileDevice::Permissions(0x7777)));
        } else if (folder == QLatin1String("symbolic link")) {
            dir = rig.temp.path() + QStringLiteral("/packages");
            QVERIFY(QDir().mkdir(rig.temp.path() + QStringLiteral("/elsewhere")));
            QVERIFY(QFile::link(rig.temp.path() + QStringLiteral("/elsewhere"), dir));
        }
        UpdateServiceOptions options;
        // For the default row dir was left unset, which makes the service choose its own folder in
        // the user's cache.
        options.packageDir = dir;
        options.readVersion = [] { return InstalledVersion{QStringLiteral("1.3.0"), QStringLiteral("25")}; };
        // Replaces the service that Rig built, since the folder is fixed at construction.
        // rig.packageDir() asks the current service, so from here on it gives the new folder.
        rig.service = std::make_unique<UpdateService>(&rig.transport, &rig.session, &rig.clock, &rig.installer,
                                                      &rig.opener, options);
        if (folder == QLatin1String("default")) {
            QCOMPARE(rig.packageDir(), cache + QStringLiteral("/updates"));
            QVERIFY(!rig.packageDir().startsWith(QDir::tempPath() + QLatin1Char('/')));
            // The cache folder outlives a run, unlike the temporary one. A leftover package could
            // satisfy the download without a fetch, and a leftover folder would hide whether the
            // service creates it with the right mode.
            QDir(rig.packageDir()).removeRecursively();
        }
        // A failing QVERIFY or QCOMPARE returns from the slot early, so the clean-up sits in a
        // guard. It is declared after rig and therefore runs while the service can still be asked
        // for its folder.
        const auto tidy = qScopeGuard([&] {
            if (folder == QLatin1String("default"))
                QDir(rig.packageDir()).removeRecursively();
        });
        rig.backend.enqueue("GET", kPackageRoute, rig.packageAnswer(rig.package));
        auto out = startTask(rig.service->downloadAndVerify(rig.offer()));
        QVERIFY(QTest::qWaitFor([&] { return out->done; }, 5000));
        if (!error.isEmpty()) {
            QVERIFY(out->raised<UpdateException>([&](const UpdateException &e) { return e.message() == error; }));
            // The folder is checked before the network is used, so a rejected folder costs no
            // request.
            QCOMPARE(rig.backend.requests().size(), 0);
            QCOMPARE(QDir(rig.temp.path() + QStringLiteral("/elsewhere")).entryList(QDir::NoDotAndDotDot),
                     QStringList());
            return;
        }
        QCOMPARE(out->errorText(), QString());
        QCOMPARE(QFileInfo(*out->value).absolutePath(), QFileInfo(rig.packageDir()).absoluteFilePath());
        const QFileInfo made(rig.packageDir());
        QVERIFY(made.isDir() && !made.isSymLink());
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther
                                                | QFileDevice::ExeOther;
        // No right of any kind may be left to group or others, whether the folder was created now
        // or was found open; the three checks below make sure the owner kept full access.
        QCOMPARE(made.permissions() & others, QFileDevice::Permissions());
        QCOMPARE(made.permissions() & QFileDevice::ReadOwner, QFileDevice::ReadOwner);
        QCOMPARE(made.permissions() & QFileDevice::WriteOwner, QFileDevice::WriteOwner);
        QCOMPARE(made.permissions() & QFileDevice::ExeOwner, QFileDevice::ExeOwner);
    }

    // An offer's size is its word only: one past the cap, or past what the folder holds, is refused
    // before anything is fetched, in words the cashier can act on.
    void refusesAPackageItCannotHold_data()
    {
        QTest::addColumn<qint64>("announced");
        QTest::addColumn<qint64>("free");
        QTest::addColumn<QString>("error");
        constexpr qint64 cap = 1024 * 1024;
        // 100,000,000,000 does not fit in 32 bits, so this row also needs the size to be carried
        // as a 64-bit number. The free space is unknown here, which leaves the cap as the only
        // reason to refuse.
        QTest::newRow("100 GB offer") << 100LL * 1000 * 1000 * 1000 << qint64(-1)
                                      << "安装包大小异常，已停止更新，请联系管理员";
        // 1048577 bytes against a cap of 1048576: a single byte too many is refused.
        QTest::newRow("just past the cap") << cap + 1 << qint64(-1) << "安装包大小异常，已停止更新，请联系管理员";
        // The package needs 98304 bytes and the folder has 98303, one short; the size is well
        // below the cap, so only the free space can refuse it.
        QTest::newRow("folder too full") << qint64(96 * 1024) << qint64(96 * 1024 - 1)
                                         << "存储空间不足，无法下载更新，请清理空间后重试";
    }
    void refusesAPackageItCannotHold()
    {
        QFETCH(qint64, announced);
        QFETCH(qint64, free);
        QFETCH(QString, error);
        Rig rig(QString(), 1024 * 1024);
        rig.freeBytes = free;
        UpdateInfo info = rig.offer();
        info.fileSize = announced;
        // The refused offer sends no request, so this answer stays queued and serves the second
        // download further down.
        rig.backend.enqueue("GET", kPackageRoute, rig.packageAnswer(rig.package));
        auto out = startTask(rig.service->downloadAndVerify(info));
        QVERIFY(QTest::qWaitFor([&] { return out->done; }, 5000));
        QVERIFY2(out->raised<UpdateException>([&](const UpdateException &e) { return e.message() == error; }),
                 qPrintable(out->errorText()));
        QCOMPARE(rig.backend.requests().size(), 0);
        QCOMPARE(rig.packageFiles(), QStringList());

        // With room for it, the same package downloads.
        rig.freeBytes = rig.package.size();
        // Free space equal to the package size is accepted, and the same service works on after a
        // refusal.
        auto fits = startTask(rig.service->downloadAndVerify(rig.offer()));
        QVERIFY(QTest::qWaitFor([&] { return fits->done; }, 5000));
        QVERIFY2(fits->value, qPrintable(fits->errorText()));
    }

    void versionNameCannotLeaveThePackageFolder()
    {
        Rig rig;
        UpdateInfo info = rig.offer();
        // The name holds both kinds of separator. Slashes and the backslash each become an
        // underscore while the dots stay, so "../../1.4/evil\x" turns into ".._.._1.4_evil_x", a
        // plain file name that no longer climbs out of the folder.
        info.versionName = QStringLiteral("../../1.4/evil\\x");
        rig.backend.enqueue("GET", kPackageRoute, rig.packageAnswer(rig.package));
        auto out = startTask(rig.service->downloadAndVerify(info));
        QVERIFY(QTest::qWaitFor([&] { return out->done; }, 5000));
        QCOMPARE(out->errorText(), QString());
        QCOMPARE(*out->value, rig.packageDir() + "/vantok-canteen-.._.._1.4_evil_x-31.apk");
        // Nothing was created beside the package folder, which is where a name starting with "../"
        // would have ended up.
        QCOMPARE(QDir(rig.temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"packages"});
        QCOMPARE(rig.packageFiles(), QStringList{"vantok-canteen-.._.._1.4_evil_x-31.apk"});
    }

    // The local dev back-end offers a package that the whole road accepts.
    void devServerOffersAVerifiablePackage()
    {
        QProcess server;
        // The program and its seed come from the environment, so the test has to be run with both
        // variables set; without a program to start, the check below fails. The port is not fixed
        // here but read from the server's output.
        server.start(qEnvironmentVariable("CANTEEN_DEVSERVER"),
                     {"--port", "0", "--seed", qEnvironmentVariable("CANTEEN_DEVSERVER_SEED")});
        QVERIFY(server.waitForStarted(5000));
        // Waits for a complete line, because the output may arrive in pieces and readLine could
        // otherwise return half an address.
        QVERIFY(QTest::qWaitFor([&] { return server.canReadLine(); }, 5000));
        const QString line = QString::fromUtf8(server.readLine()).trimmed();
        const QString base = line.section(QLatin1Char(' '), -1);
        QVERIFY2(base.startsWith("http://127.0.0.1:"), qPrintable(line));

        Rig rig(base);
        UpdateServiceOptions options;
        options.packageDir = rig.temp.path() + QStringLiteral("/packages");
        // Version 1.0.0 with code 1 in place of Rig's 1.3.0, which is why this test builds a
        // second service on the same rig.
        options.readVersion = [] { return InstalledVersion{QStringLiteral("1.0.0"), QStringLiteral("1")}; };
        UpdateService service(&rig.transport, &rig.session, &rig.clock, &rig.installer, &rig.opener, options);
        auto check = startTask(service.checkUpdate());
        QVERIFY(QTest::qWaitFor([&] { return check->done; }, 5000));
        QVERIFY(check->value && check->value->info);
        const UpdateInfo info = *check->value->info;
        // The digest must come with the offer itself, since an offer without any digest is refused
        // before the download.
        QVERIFY(!info.sha256.isEmpty());
        auto download = startTask(service.downloadAndVerify(info));
        QVERIFY(QTest::qWaitFor([&] { return download->done; }, 5000));
        QCOMPARE(download->errorText(), QString());
        QCOMPARE(QFileInfo(*download->value).size(), info.fileSize);
        // The wait after the kill collects the ended process before the QProcess object goes out
        // of scope.
        server.kill();
        server.waitForFinished(3000);
    }

    // Three states of the host channel are covered. A present host settles the matter, a failing
    // host ends in an error without trying the opener, and only a missing host leads to the
    // opener. The error text prefers the host's message and falls back to its code when the
    // message is empty.
    void handsPackageToTheInstaller_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("openerFailure"); // "" opens fine
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("opened");
        const int missing = int(ScriptedHostChannel::Host::Missing);
        const int succeed = int(ScriptedHostChannel::Host::Present);
        const int fail = int(ScriptedHostChannel::Host::Failing);
        QTest::newRow("host installs") << succeed << ""
                                       << ""
                                       << ""
                                       << "" << false;
        QTest::newRow("host fails with a message") << fail << "E1"
                                                   << "权限不足"
                                                   << ""
                                                   << "无法调起安装器：权限不足" << false;
        QTest::newRow("host fails with a code only") << fail << "E2"
                                                     << ""
                                                     << ""
                                                     << "无法调起安装器：E2" << false;
        QTest::newRow("no host: default handler") << missing << ""
                                                  << ""
                                                  << ""
                                                  << "" << true;
        QTest::newRow("no host: handler fails") << missing << ""
                                                << ""
                                                << "系统没有可以打开安装包的程序"
                                                << "无法调起安装器：系统没有可以打开安装包的程序" << true;
    }
    void handsPackageToTheInstaller()
    {
        QFETCH(int, mode);
        QFETCH(QString, openerFailure);
        QFETCH(QString, error);
        QFETCH(bool, opened);
        Rig rig;
        // The table carries the host state as an int, cast back to the enum here.
        rig.installer.host = ScriptedHostChannel::Host(mode);
        QFETCH(QString, code);
        QFETCH(QString, message);
        rig.installer.errorCode = code;
        rig.installer.errorMessage = message;
        // An empty column leaves the optional unset, which the opener reports as success;
        // assigning the empty text would count as a failure without a reason.
        if (!openerFailure.isEmpty())
            rig.opener.failure = openerFailure;
        // The file is not created, so this covers the hand-over of the path and not the content of
        // a package.
        const QString path = rig.packageDir() + "/vantok-canteen-1.4.0-31.apk";
        auto out = startTask(rig.service->installApk(path));
        QVERIFY(QTest::qWaitFor([&] { return out->done; }, 5000));
        if (error.isEmpty())
            QCOMPARE(out->errorText(), QString());
        else
            QVERIFY(out->raised<UpdateException>([&](const UpdateException &e) { return e.message() == error; }));
        // The host channel is asked exactly once in every row, also when no host is there, since
        // that is how its absence is found out.
        QCOMPARE(rig.installer.calls.size(), 1);
        QCOMPARE(rig.installer.calls.first().first, QStringLiteral("installApk"));
        QCOMPARE(rig.installer.calls.first().second.toMap(), (QVariantMap{{"path", path}}));
        QCOMPARE(rig.opener.opened, opened ? QStringList{path} : QStringList());
    }
};

// Runs the tests with an event loop but without a GUI, so no display is needed. The .moc include
// after it is required because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(UpdateServiceTest)
#include "tst_update_service.moc"
