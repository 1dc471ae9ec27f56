// Version names and codes, and what a version-check answer offers.

#include "core/update/update_info.h"
#include "core/update/version_compare.h"

#include "json_fixture.h"

#include <QJsonObject>
#include <QTest>

namespace {

// JSON written with single quotes, which keeps the tables readable.
QJsonObject json(const char *text)
{
    // Each single quote becomes a double quote before parsing, so {'a':1} is read as {"a":1}. A
    // value in these tables therefore can't hold an apostrophe of its own.
    return jsonObject(QByteArray(text).replace('\'', '"'));
}

} // namespace

// The tests come in pairs: Qt Test runs the _data slot first to fill a table, then calls the slot
// of the same name once for each row. QFETCH and QTEST find a column by its name and type, so
// renaming a column means changing both slots.
class UpdateVersionTest : public QObject
{
    Q_OBJECT
private slots:
    void splitsVersion_data()
    {
        // The column types are checked against what each row streams in. That is why the builds
        // are written as qint64(27): a plain 27 is an int and would not fit the column.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("build");
        QTest::newRow("name and build") << "1.4.0+27"
                                        << "1.4.0" << qint64(27);
        QTest::newRow("blanks around both") << "  1.4.0 + 27 "
                                            << "1.4.0" << qint64(27);
        QTest::newRow("no build") << "1.4.0"
                                  << "1.4.0" << qint64(0);
        // The build is the run of digits found among the letters: "build31x" gives 31, and the x
        // after it ends the number.
        QTest::newRow("build after letters") << "2.0+build31x"
                                             << "2.0" << qint64(31);
        QTest::newRow("build without digits") << "2.0+beta"
                                              << "2.0" << qint64(0);
        QTest::newRow("empty build") << "2.0+"
                                     << "2.0" << qint64(0);
        // Twenty nines are more than a qint64 can hold (its largest value has 19 digits). The
        // build is then expected to be 0, the same as for no build, and not a clamped or wrapped
        // number.
        QTest::newRow("too long a build") << "2.0+99999999999999999999"
                                          << "2.0" << qint64(0);
        // QChar::isDigit() says yes to these characters, as they are decimal digits in Unicode.
        // The row holds the split to the digits 0 to 9.
        QTest::newRow("full-width digits are no digits") << "2.0+２７"
                                                         << "2.0" << qint64(0);
        // An empty name beside a valid build is a legal result of the split. The offer table has
        // the matching case, where such a name leads to no offer.
        QTest::newRow("only a build") << "+27"
                                      << "" << qint64(27);
        QTest::newRow("blank") << "   "
                               << "" << qint64(0);
    }
    void splitsVersion()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(qint64, build);
        const auto [gotName, gotBuild] = splitVersion(text);
        QCOMPARE(gotName, name);
        QCOMPARE(gotBuild, build);
    }

    void comparesNames_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("result");
        // Segments compare as numbers. Compared as text, "10" would sort before "9" and the result
        // would be -1.
        QTest::newRow("10 after 9") << "1.2.10"
                                    << "1.2.9" << 1;
        QTest::newRow("9 before 10") << "1.2.9"
                                     << "1.2.10" << -1;
        QTest::newRow("missing segment counts 0") << "1.2"
                                                  << "1.2.0" << 0;
        QTest::newRow("longer and newer") << "1.2.0.1"
                                          << "1.2" << 1;
        QTest::newRow("blanks") << " 1.3 "
                                << "1.3.0" << 0;
        // The segment "3rc2" counts as 3, so a release candidate and its release compare equal by
        // name. Only the codes can tell the two apart.
        QTest::newRow("segment's first number") << "1.3rc2"
                                                << "1.3" << 0;
        QTest::newRow("letters count 0") << "1.x"
                                         << "1.0" << 0;
        QTest::newRow("major decides") << "2.0"
                                       << "1.99.99" << 1;
        QTest::newRow("both empty") << ""
                                    << "" << 0;
        QTest::newRow("trailing zeros on the longer side") << "1.2.0.0"
                                                           << "1.2" << 0;
        QTest::newRow("a zero before a later segment counts") << "1.2"
                                                              << "1.2.0.1" << -1;
        QTest::newRow("leading zeros") << "1.02"
                                       << "1.2" << 0;
        // 99999999999 does not fit an int, whose largest value is 2147483647. The segment then
        // counts 0, which makes the name equal to 1.0.
        QTest::newRow("a segment beyond the int range counts 0") << "1.99999999999"
                                                                 << "1.0" << 0;
        // The other side of that limit: 2147483647 still fits, is read as a number and compares
        // one above its neighbour.
        QTest::newRow("the largest segment") << "1.2147483647"
                                             << "1.2147483646" << 1;
    }
    void comparesNames()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, result);
        // The result is compared exactly, so compareSemver() has to return -1, 0 or 1 and not just
        // a number of the right sign.
        QCOMPARE(compareSemver(a, b), result);
    }

    void comparesVersions_data()
    {
        QTest::addColumn<qint64>("latestCode");
        QTest::addColumn<QString>("latestName");
        QTest::addColumn<qint64>("currentCode");
        QTest::addColumn<QString>("currentName");
        QTest::addColumn<int>("result");
        // The name is looked at first, and a difference there settles the matter: 1.3.0 beats
        // 1.2.0 although code 3 is below code 9.
        QTest::newRow("newer name, older code") << qint64(3) << "1.3.0" << qint64(9) << "1.2.0" << 1;
        QTest::newRow("older name, newer code") << qint64(9) << "1.1.0" << qint64(3) << "1.2.0" << -1;
        // "1.2" and "1.2.0" are equal names, so the codes break the tie, and 27 against 25 gives
        // 1.
        QTest::newRow("equal names, newer code") << qint64(27) << "1.2" << qint64(25) << "1.2.0" << 1;
        QTest::newRow("equal names, older code") << qint64(24) << "1.2.0" << qint64(25) << "1.2.0" << -1;
        QTest::newRow("equal names and codes") << qint64(25) << "1.2.0" << qint64(25) << "1.2.0" << 0;
        // A code of 0 means unknown, not lowest. If it took part in the tie-break, 27 against 0
        // would make an equal version look newer.
        QTest::newRow("installed code unreadable") << qint64(27) << "1.2.0" << qint64(0) << "1.2.0" << 0;
        // The same rule for the offered side: 0 against 25 must not count as older.
        QTest::newRow("offered code missing") << qint64(0) << "1.2.0" << qint64(25) << "1.2.0" << 0;
    }
    void comparesVersions()
    {
        QFETCH(qint64, latestCode);
        QFETCH(QString, latestName);
        QFETCH(qint64, currentCode);
        QFETCH(QString, currentName);
        QFETCH(int, result);
        QCOMPARE(compareVersion(latestCode, latestName, currentCode, currentName), result);
    }

    // Installed: 1.3.0 with build number 25.
    void readsOffers_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("code");
        QTest::addColumn<bool>("force");

        // In the rows that expect no offer, the name, code and force columns are fillers.
        // readsOffers() returns before it reads them, but each row still has to fill every column.
        QTest::newRow("newer name") << json(
            "{'data':{'latest_version_name':'1.4.0','latest_version_code':30,'download_url':'https://d/x.apk'}}")
                                    << true << "1.4.0" << qint64(30) << false;
        // Without a code field the code comes from the name: "1.4.0+27" is split into the name
        // 1.4.0 and the code 27.
        QTest::newRow("build taken from the name")
            << json("{'data':{'latest_version_name':'1.4.0+27','download_url':'https://d/x.apk'}}") << true << "1.4.0"
            << qint64(27) << false;
        // The name equals the installed 1.3.0, so this offer rests on the code alone. The text '
        // 26 ' has to be trimmed and read as 26, which is above 25.
        QTest::newRow("code as text") << json(
            "{'data':{'latest_version_name':'1.3.0','latest_version_code':' 26 ','download_url':'https://d/x.apk'}}")
                                      << true << "1.3.0" << qint64(26) << false;
        // 26.9 becomes 26. Rounding would give 27 and fail on the code column.
        QTest::newRow("code as a fraction is truncated") << json(
            "{'data':{'latest_version_name':'1.3.0','latest_version_code':26.9,'download_url':'https://d/x.apk'}}")
                                                         << true << "1.3.0" << qint64(26) << false;
        // 'abc' holds no number, so the build in the name steps in: 26 is above 25. Without that
        // fallback the names would tie and no offer would come.
        QTest::newRow("unreadable code falls back to the build") << json(
            "{'data':{'latest_version_name':'1.3.0+26','latest_version_code':'abc','download_url':'https://d/x.apk'}}")
                                                                 << true << "1.3.0" << qint64(26) << false;
        QTest::newRow("same version") << json(
            "{'data':{'latest_version_name':'1.3.0','latest_version_code':25,'download_url':'https://d/x.apk'}}")
                                      << false << "" << qint64(0) << false;
        // An explicit false wins even over 9.0.0, so the server can hold back a version it still
        // names in its answer.
        QTest::newRow("has_update false beats a newer version")
            << json("{'data':{'has_update':false,'latest_version_name':'9.0.0','download_url':'https://d/x.apk'}}")
            << false << "" << qint64(0) << false;
        // "has_update" true never offers what is not newer, a forced offer least of all: it would
        // hold the counter for a version the desk already has.
        QTest::newRow("has_update true and an older version")
            << json("{'data':{'has_update':true,'latest_version_name':'1.0.0','latest_version_code':5,'download_url':'"
                    "https://d/x.apk'}}")
            << false << "" << qint64(0) << false;
        QTest::newRow("has_update true and the same version")
            << json("{'data':{'has_update':true,'latest_version_name':'1.3.0','latest_version_code':25,'download_url':'"
                    "https://d/x.apk'}}")
            << false << "" << qint64(0) << false;
        QTest::newRow("has_update true, forced, the same version")
            << json("{'data':{'has_update':true,'force_update':true,'latest_version_name':'1.3.0+25','download_url':'"
                    "https://d/x.apk'}}")
            << false << "" << qint64(0) << false;
        QTest::newRow("has_update true, below the minimum, an older version")
            << json("{'data':{'has_update':true,'latest_version_name':'1.2.0','latest_version_code':20,'download_url':'"
                    "https://d/x.apk','min_supported_version_code':30}}")
            << false << "" << qint64(0) << false;
        // compareVersion() answers 1 for a newer name whatever the codes are, as its own table
        // shows. An offer asks for more: a known code must not be below the installed one, and 20
        // is below 25.
        QTest::newRow("has_update true, a newer name with an older code")
            << json("{'data':{'has_update':true,'latest_version_name':'1.4.0','latest_version_code':20,'download_url':'"
                    "https://d/x.apk'}}")
            << false << "" << qint64(0) << false;
        // The code has to be higher, not just equal: 25 against 25 gives no offer in spite of the
        // newer name. When the answer carries no code at all, the name alone is enough, as in the
        // rows that expect code 0.
        QTest::newRow("newer name with the same code") << json(
            "{'data':{'latest_version_name':'1.4.0','latest_version_code':25,'download_url':'https://d/x.apk'}}")
                                                       << false << "" << qint64(0) << false;
        QTest::newRow("has_update true and a newer version") << json(
            "{'data':{'has_update':true,'force_update':true,'latest_version_name':'1.3.0','latest_version_code':"
            "26,'download_url':'https://d/x.apk'}}") << true << "1.3.0"
                                                             << qint64(26) << true;
        QTest::newRow("has_update as text is ignored")
            << json("{'data':{'has_update':'true','latest_version_name':'1.0.0','download_url':'https://d/x.apk'}}")
            << false << "" << qint64(0) << false;
        // The address is trimmed before it is judged, so two blanks count as no address, and
        // without one there is nothing to download.
        QTest::newRow("no download address")
            << json("{'data':{'has_update':true,'latest_version_name':'1.4.0','download_url':'  '}}") << false << ""
            << qint64(0) << false;
        QTest::newRow("no version name") << json("{'data':{'has_update':true,'download_url':'https://d/x.apk'}}")
                                         << false << "" << qint64(0) << false;
        QTest::newRow("name is only a build")
            << json("{'data':{'has_update':true,'latest_version_name':'+27','download_url':'https://d/x.apk'}}")
            << false << "" << qint64(0) << false;
        // The fields 'latest' and 'url' at the top level are accepted when there is no 'data'
        // object. This form carries no code, so 0 is reported.
        QTest::newRow("older top-level form") << json("{'latest':'1.5.0','url':'https://d/x.apk','force_update':true}")
                                              << true << "1.5.0" << qint64(0) << true;
        // Both forms are present here. The top level names the higher version on purpose, so
        // reading it first would show 9.9.9 in the name column.
        QTest::newRow("data's fields before the top level")
            << json("{'latest':'9.9.9','url':'https://old/"
                    "x.apk','data':{'latest_version_name':'1.4.0','download_url':'https://d/x.apk'}}")
            << true << "1.4.0" << qint64(0) << false;
        QTest::newRow("forced by flag") << json(
            "{'data':{'latest_version_name':'1.4.0','download_url':'https://d/x.apk','force_update':true}}")
                                        << true << "1.4.0" << qint64(0) << true;
        // Only a JSON true forces an update. The text 'true' leaves the offer standing, but the
        // user may put it off.
        QTest::newRow("force flag as text is no force")
            << json("{'data':{'latest_version_name':'1.4.0','download_url':'https://d/x.apk','force_update':'true'}}")
            << true << "1.4.0" << qint64(0) << false;
        // No force flag is set here: the installed build 25 is below the minimum of 30, and that
        // alone makes the offer a forced one.
        QTest::newRow("below the minimum build") << json(
            "{'data':{'latest_version_name':'1.4.0','download_url':'https://d/x.apk','min_supported_version_code':30}}")
                                                 << true << "1.4.0" << qint64(0) << true;
        // The minimum itself is still supported, so 25 against a minimum of 25 does not force.
        QTest::newRow("at the minimum build") << json(
            "{'data':{'latest_version_name':'1.4.0','download_url':'https://d/x.apk','min_supported_version_code':25}}")
                                              << true << "1.4.0" << qint64(0) << false;
        // An array under 'data' is treated as if 'data' were absent, and the top-level fields are
        // read instead.
        QTest::newRow("data is not an object")
            << json("{'data':[1],'latest':'1.4.0','url':'https://d/x.apk'}") << true << "1.4.0" << qint64(0) << false;
    }
    void readsOffers()
    {
        QFETCH(QJsonObject, body);
        QFETCH(bool, offered);
        // The installed version is fixed here, and the expected values in the table are worked out
        // against build 25 and name 1.3.0. Changing either means going through the rows again.
        const std::optional<UpdateInfo> info = parseUpdateResponse(body, 25, QStringLiteral("1.3.0"));
        QCOMPARE(info.has_value(), offered);
        // A refused answer has no UpdateInfo, so the checks below would read an empty optional.
        if (!offered)
            return;
        QTEST(info->versionName, "name");
        QTEST(info->versionCode, "code");
        QTEST(info->force, "force");
    }

    // An installed build of 0 means it could not be read. Taken as a number, 0 is below 30 and
    // would force the update on a desk whose build nobody knows, so the same body forces at 25 and
    // not at 0.
    void minimumBuildNeedsAReadableInstalledBuild()
    {
        const QJsonObject body = json("{'data':{'latest_version_name':'1.4.0','download_url':'https://d/"
                                      "x.apk','min_supported_version_code':30}}");
        QCOMPARE(parseUpdateResponse(body, 25, QStringLiteral("1.3.0"))->force, true);
        QCOMPARE(parseUpdateResponse(body, 0, QStringLiteral("1.3.0"))->force, false);
    }

    void readsOfferDetails()
    {
        const QJsonObject body =
            json("{'data':{'latest_version_name':' 1.4.0 ','latest_version_code':30, 'download_url':' https://d/x.apk "
                 "','changelog':'  修复打印  ','file_size':'1572864', 'md5':'ABCDEF0123','sha256':'  FF00AA  '}}");
        const UpdateInfo info = *parseUpdateResponse(body, 25, QStringLiteral("1.3.0"));
        QCOMPARE(info.downloadUrl, QStringLiteral("https://d/x.apk"));
        QCOMPARE(info.changelog, QStringLiteral("修复打印"));
        // The size arrives as text and has to become a number. 1572864 bytes are 1.5 × 1024 ×
        // 1024, which the label shows as 1.5MB.
        QCOMPARE(info.fileSize, qint64(1572864));
        QCOMPARE(info.fileSizeLabel(), QStringLiteral("1.5MB"));
        // Checksums are trimmed and put into lower case, the form QByteArray::toHex() produces, so
        // the two can be compared as plain text.
        QCOMPARE(info.md5, QStringLiteral("abcdef0123"));
        QCOMPARE(info.sha256, QStringLiteral("ff00aa"));

        const UpdateInfo bare = *parseUpdateResponse(
            json("{'data':{'latest_version_name':'1.4.0','download_url':'https://d/x.apk','file_size':null}}"), 25,
            QStringLiteral("1.3.0"));
        QCOMPARE(bare.changelog, QString());
        // A null size counts as 0, and 0 gives an empty label, so a size that is not known is not
        // shown as nought.
        QCOMPARE(bare.fileSize, qint64(0));
        QCOMPARE(bare.fileSizeLabel(), QString());
        QCOMPARE(bare.md5, QString());
    }

    void labelsInstalledVersion()
    {
        // The extra parentheses are needed: the preprocessor would otherwise split the macro's
        // arguments at the commas inside the braces.
        QCOMPARE((UpdateCheckResult{std::nullopt, false, QStringLiteral("1.3.0"), 25}.currentLabel()),
                 QStringLiteral("1.3.0(25)"));
        QCOMPARE((UpdateCheckResult{std::nullopt, false, QStringLiteral("1.3.0"), 0}.currentLabel()),
                 QStringLiteral("1.3.0"));
    }
};

// This main function makes a QCoreApplication only, so the tests need no display. The class with
// Q_OBJECT is defined in a .cpp file, which is why moc's output is included below it.
QTEST_GUILESS_MAIN(UpdateVersionTest)
#include "tst_update_version.moc"
