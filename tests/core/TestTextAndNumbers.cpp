/*
 * Tests the qrv helpers for booleans, numbers, dates, file paths, file stamps and text encodings
 * with Qt Test. Each slot ending in _data builds named rows, and the slot of the same name without
 * the suffix runs once per row, reading the columns with QFETCH. CommaLocale switches LC_NUMERIC
 * to a decimal comma for one scope, so number and date tests can show that the readers and writers
 * keep using a point. Several tests check round trips between pairs of functions: NumberToText
 * with LeadingNumber, FormatDate with ParseDate, and EncodeText with DecodeText. File tests build
 * real files and symbolic links inside a QTemporaryDir, which is removed when each test ends.
 */
#include "util/Dates.h"
#include "util/FileStamp.h"
#include "util/Files.h"
#include "util/NumberText.h"
#include "util/TextCodec.h"
#include "util/TextRoutines.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <charconv>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>

using namespace qrv;

namespace {

// Exact equality: QCOMPARE on doubles is fuzzy, and a reader must agree to the last bit.
bool SameDouble(double a, double b) {
    // NaN never equals itself, so the isnan branch lets a NaN row pass. Because a == b treats 0.0
    // and -0.0 as equal, the sign of a zero result goes unchecked.
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Switches LC_NUMERIC to a locale with a decimal comma for one scope, as a user's session does
// (the application object takes the locale from the environment).
class CommaLocale {
public:
    // The current LC_NUMERIC name is copied into a QByteArray because the string that setlocale
    // returns may be overwritten by the next setlocale call. The switch only counts as active if
    // the new locale really uses "," as its decimal point.
    CommaLocale() {
        previous_ = std::setlocale(LC_NUMERIC, nullptr);
        // The test command generates this locale; without it these checks would prove nothing.
        active_ = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    }
    // Puts back the saved name whether or not the switch succeeded. Declaring the guard const in a
    // test keeps the comma locale in force until that test returns.
    ~CommaLocale() { std::setlocale(LC_NUMERIC, previous_.constData()); }
    // Tests check this with QVERIFY2, so a machine without the locale fails loudly instead of
    // passing checks that proved nothing.
    bool IsActive() const { return active_; }

private:
    // Owned copy of the locale name that was in force before the switch, used by the destructor.
    QByteArray previous_;
    // True only when de_DE.UTF-8 was set and its decimal point is a comma.
    bool active_ = false;
};

} // namespace

// QTEST_GUILESS_MAIN runs every private slot in declaration order as a separate test function.
class TestTextAndNumbers : public QObject {
    Q_OBJECT
private slots:
    void textToBoolean_data();
    void textToBoolean();
    void valueToText();
    void flattenLines();
    void characterTests();
    void blankText_data();
    void blankText();

    void leadingNumber_data();
    void leadingNumber();
    void leadingNumberPlainDecimalsAreCorrectlyRounded();
    void leadingNumberIgnoresTheSystemLocale();
    void roundHalfEven_data();
    void roundHalfEven();
    void toInt16_data();
    void toInt16();
    void numberToText_data();
    void numberToText();

    void parseDate_data();
    void parseDate();
    void formatDateAndTime();
    void isFormattedDate_data();
    void isFormattedDate();
    void dayCounts_data();
    void dayCounts();

    void fileExists();
    void linksCountAsTaken();
    void fileStampSeesLinksAndVanishedFiles_data();
    void fileStampSeesLinksAndVanishedFiles();
    void fileNameOfPath_data();
    void fileNameOfPath();

    void isValidUtf8_data();
    void isValidUtf8();
    void detectEncoding_data();
    void detectEncoding();
    void encodeText_data();
    void encodeText();
    void everyByteRoundTripsThroughWindows1252();
    void encodedTextReadsBackUnchanged_data();
    void encodedTextReadsBackUnchanged();
};

// The rows pin TextToBoolean down to the word "true" in any letter case. "Yes", "1", "-1", a
// leading blank and empty text all give false.
void TestTextAndNumbers::textToBoolean_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("lower") << QStringLiteral("true") << true;
    QTest::newRow("mixed") << QStringLiteral("True") << true;
    QTest::newRow("upper") << QStringLiteral("TRUE") << true;
    QTest::newRow("yes") << QStringLiteral("Yes") << false;
    QTest::newRow("one") << QStringLiteral("1") << false;
    QTest::newRow("minus one") << QStringLiteral("-1") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("padded") << QStringLiteral(" True") << false;
    QTest::newRow("false") << QStringLiteral("False") << false;
}

// Runs once for each row above, with the column values taken by name and type.
void TestTextAndNumbers::textToBoolean() {
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(TextToBoolean(text), expected);
}

// ValueToText writes "True" and "False", which TextToBoolean reads back. Doubles come out with no
// trailing ".0", so 5.0 is written "5".
void TestTextAndNumbers::valueToText() {
    QCOMPARE(ValueToText(true), QStringLiteral("True"));
    QCOMPARE(ValueToText(false), QStringLiteral("False"));
    QVERIFY(TextToBoolean(ValueToText(true)));
    QVERIFY(!TextToBoolean(ValueToText(false)));
    QCOMPARE(ValueToText(1.5), QStringLiteral("1.5"));
    QCOMPARE(ValueToText(5.0), QStringLiteral("5"));
    QCOMPARE(ValueToText(-2.0), QStringLiteral("-2"));

    // The same numbers are then written under a decimal-comma locale, and they must still use a
    // point, so -1250.25 cannot come out as "-1250,25".
    const CommaLocale comma;
    QVERIFY2(comma.IsActive(), "the locale de_DE.UTF-8 (decimal comma) is missing");
    QCOMPARE(ValueToText(1.5), QStringLiteral("1.5"));
    QCOMPARE(ValueToText(-1250.25), QStringLiteral("-1250.25"));
}

// The rows show the rule: CR becomes a space and LF is dropped. A CRLF pair therefore yields one
// space, a lone LF joins its neighbours ("a\nb" gives "ab"), tabs stay, and empty text gives an
// empty QString.
void TestTextAndNumbers::flattenLines() {
    QCOMPARE(FlattenLines(u"First\r\nSecond\r\nThird"), QStringLiteral("First Second Third"));
    QCOMPARE(FlattenLines(u"a\nb"), QStringLiteral("ab"));
    QCOMPARE(FlattenLines(u"\r\r"), QStringLiteral("  "));
    QCOMPARE(FlattenLines(u"tab\tstays"), QStringLiteral("tab\tstays"));
    QCOMPARE(FlattenLines(u""), QString());
}

// Every code unit below 0x180 (ASCII, Latin-1 and Latin Extended-A) is checked against ASCII-only
// definitions. Digits are 0-9, letters are A-Z and a-z, and the blanks are space and tab.
void TestTextAndNumbers::characterTests() {
    for (char16_t c = 0; c < 0x180; ++c) {
        const QString text(QChar{c});
        const bool digit = c >= u'0' && c <= u'9';
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        QCOMPARE(IsDigit(text), digit);
        QCOMPARE(IsAlphanumeric(text), digit || letter); // accented letters are not
        QCOMPARE(IsBlankChar(text), c == u' ' || c == u'\t');
    }
    // Only the first character counts.
    QVERIFY(IsDigit(u"7x"));
    QVERIFY(IsAlphanumeric(u"a!"));
    // IsBlankChar follows a stricter rule than the two calls above: two spaces give false even
    // though the first character is blank, and empty text gives false.
    QVERIFY(!IsBlankChar(u"  "));
    QVERIFY(!IsBlankChar(u""));

    // MinValue returns a double even for int arguments, and with two negatives it picks the one
    // further from zero.
    QCOMPARE(MinValue(1, 2), 1.0);
    QCOMPARE(MinValue(2, 1), 1.0);
    QCOMPARE(MinValue(-3.5, -3.25), -3.5);
}

// IsBlankText is true only for text made entirely of spaces and tabs, empty text included. CR, LF
// and the no-break space U+00A0 all make the text count as not blank.
void TestTextAndNumbers::blankText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("tab and two spaces") << QStringLiteral("\t  ") << true;
    QTest::newRow("leading blank") << QStringLiteral(" a") << false;
    QTest::newRow("line break") << QStringLiteral(" \r\n") << false;
    QTest::newRow("no-break space") << QStringLiteral("\u00A0") << false;
}

void TestTextAndNumbers::blankText() {
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(IsBlankText(text), expected);
}

// LeadingNumber skips spaces, tabs and line breaks anywhere inside the number, stops at the first
// other character, and returns 0 when no digit was read. An exponent marker (e, E or d) followed
// by no digits is ignored, and a comma ends the number.
void TestTextAndNumbers::leadingNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("empty") << QString() << 0.0;
    QTest::newRow("no number") << QStringLiteral("abc") << 0.0;
    QTest::newRow("sign only") << QStringLiteral("-") << 0.0;
    QTest::newRow("point only") << QStringLiteral(".") << 0.0;
    QTest::newRow("whole") << QStringLiteral("25") << 25.0;
    QTest::newRow("negative") << QStringLiteral("-25") << -25.0;
    QTest::newRow("plus") << QStringLiteral("+7") << 7.0;
    QTest::newRow("decimal") << QStringLiteral("1234.5") << 1234.5;
    QTest::newRow("leading point") << QStringLiteral(".5") << 0.5;
    QTest::newRow("negative leading point") << QStringLiteral("-.25") << -0.25;
    QTest::newRow("trailing point") << QStringLiteral("3.") << 3.0;
    QTest::newRow("stops at letters") << QStringLiteral("12abc") << 12.0;
    QTest::newRow("stops at second point") << QStringLiteral("1.2.3") << 1.2;
    // Here the three blanks vanish and the digits join: " 1 2\t3 " gives 123.
    QTest::newRow("blanks inside") << QStringLiteral(" 1 2\t3 ") << 123.0;
    QTest::newRow("blank after sign") << QStringLiteral("- 5") << -5.0;
    // Trace: "1999" is read, the blank is skipped, "10" is appended to give 199910, and the colon
    // ends the number.
    QTest::newRow("time after a year") << QStringLiteral("1999 10:00") << 199910.0;
    QTest::newRow("line break skipped") << QStringLiteral("\r\n42") << 42.0;
    QTest::newRow("exponent") << QStringLiteral("1e3") << 1000.0;
    QTest::newRow("exponent upper with sign") << QStringLiteral("2.5E+2") << 250.0;
    QTest::newRow("exponent D") << QStringLiteral("1d2") << 100.0;
    QTest::newRow("negative exponent") << QStringLiteral("5e-1x") << 0.5;
    QTest::newRow("exponent without digits") << QStringLiteral("4e") << 4.0;
    QTest::newRow("exponent sign without digits") << QStringLiteral("4e+x") << 4.0;
    QTest::newRow("exponent leading zeros") << QStringLiteral("1e0000002") << 100.0;
    QTest::newRow("decimal then exponent then text") << QStringLiteral("1.5e1abc") << 15.0;
    QTest::newRow("decimal then text") << QStringLiteral("12.75 kg") << 12.75;
    QTest::newRow("comma ends number") << QStringLiteral("1,5") << 1.0;
    QTest::newRow("sixteen digits") << QStringLiteral("1234567890123456") << 1234567890123456.0;
    // The expected value is the compiler's rounding of the same literal, so a long mantissa must
    // be rounded correctly rather than built up digit by digit with error.
    QTest::newRow("twenty digits") << QStringLiteral("12345678901234567890") << 12345678901234567890.0;
    // Too large a value gives an infinity of the matching sign, and too small a value gives 0.
    // Neither is treated as a failure to read.
    QTest::newRow("overflow") << QStringLiteral("1e400") << inf;
    QTest::newRow("negative overflow") << QStringLiteral("-1e400") << -inf;
    QTest::newRow("huge exponent") << QStringLiteral("1e1234567") << inf;
    QTest::newRow("underflow") << QStringLiteral("1e-1234567") << 0.0;
}

// Each row is read twice: once from the QString, and once from its Latin-1 bytes with an explicit
// length. The byte reader must match the QString reader bit for bit. Messages print 17 significant
// digits, which are enough to tell any two doubles apart.
void TestTextAndNumbers::leadingNumber() {
    QFETCH(QString, text);
    QFETCH(double, expected);
    const double fromText = LeadingNumber(text);
    QVERIFY2(SameDouble(fromText, expected), qPrintable(QString::number(fromText, 'g', 17)));
    const QByteArray latin1 = text.toLatin1();
    const double fromBytes = LeadingNumber(latin1.constData(), latin1.size());
    QVERIFY2(SameDouble(fromBytes, fromText), qPrintable(QString::number(fromBytes, 'g', 17)));
}

void TestTextAndNumbers::leadingNumberPlainDecimalsAreCorrectlyRounded() {
    // The quick reading of plain decimals must agree with the C library to the last bit.
    QRandomGenerator random(20240601);
    // The fixed seed replays the same 20,000 strings on every run, so a failure can be reproduced.
    // Each string has an optional minus sign and 1 to 15 random digits.
    for (int i = 0; i < 20000; ++i) {
        const int digits = 1 + int(random.bounded(15));
        QByteArray text;
        if (random.bounded(2))
            text += '-';
        for (int d = 0; d < digits; ++d)
            text += char('0' + random.bounded(10));
        // The point goes 0 to digits places from the end. Trace: with "-482" and an offset of 1,
        // insertion at 4 - 1 = 3 gives "-48.2". With an offset of 0 the result is "482.", and with
        // the full width it is "-.482".
        text.insert(text.size() - int(random.bounded(digits + 1)), '.');
        // The correctly rounded value, whatever the locale: from_chars reads "." only.
        double expected = 0;
        const char* start = text.constData();
        // The sign is stripped here and applied after from_chars, so from_chars only ever sees
        // digits and one point.
        if (*start == '-')
            ++start;
        QVERIFY(std::from_chars(start, text.constData() + text.size(), expected).ec == std::errc());
        if (text.startsWith('-'))
            expected = -expected;
        const double actual = LeadingNumber(QString::fromLatin1(text));
        // The failure message is the generated text itself, so a failing case can be fed straight
        // back in.
        QVERIFY2(actual == expected, text.constData());
        QVERIFY2(LeadingNumber(text.constData(), text.size()) == expected, text.constData());
    }
}

// While the locale's decimal separator is a comma, both LeadingNumber overloads and ParseDate must
// still treat "." as the decimal point. ParseDate cuts each part down to a whole number, so
// "1.5/2.5/2000.5" gives 1 February 2000.
void TestTextAndNumbers::leadingNumberIgnoresTheSystemLocale() {
    const CommaLocale comma;
    QVERIFY2(comma.IsActive(), "the locale de_DE.UTF-8 (decimal comma) is missing");
    QCOMPARE(LeadingNumber(u"12.5 kg"), 12.5);
    QCOMPARE(LeadingNumber(u" 1.25"), 1.25);
    QCOMPARE(LeadingNumber(u"2.5e2"), 250.0);
    const QByteArray bytes("0.75\r");
    QCOMPARE(LeadingNumber(bytes.constData(), bytes.size()), 0.75);
    QDate date;
    QVERIFY(ParseDate(u"1.5/2.5/2000.5 ", date));
    QCOMPARE(date, QDate(2000, 2, 1));
}

// Exact ties go to the even neighbour (0.5 gives 0, 2.5 gives 2, -2.5 gives -2). Values just off a
// tie, such as 2.4999 and 2.5001, round to the nearer whole number.
void TestTextAndNumbers::roundHalfEven_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("0.5") << 0.5 << 0.0;
    QTest::newRow("1.5") << 1.5 << 2.0;
    QTest::newRow("2.5") << 2.5 << 2.0;
    QTest::newRow("-1.5") << -1.5 << -2.0;
    QTest::newRow("-2.5") << -2.5 << -2.0;
    QTest::newRow("2.4999") << 2.4999 << 2.0;
    QTest::newRow("2.5001") << 2.5001 << 3.0;
    QTest::newRow("whole") << 7.0 << 7.0;
}

void TestTextAndNumbers::roundHalfEven() {
    QFETCH(double, value);
    QFETCH(double, expected);
    QCOMPARE(RoundHalfEven(value), expected);
}

// The value is rounded half to even before the range check. So 32767.5 becomes 32768 and does not
// fit, while -32768.5 becomes -32768 and does. Infinity and NaN never fit.
void TestTextAndNumbers::toInt16_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<int>("expected");
    QTest::newRow("largest") << 32767.0 << true << 32767;
    QTest::newRow("rounds down to largest") << 32767.4 << true << 32767;
    QTest::newRow("rounds up past largest") << 32767.5 << false << 0;
    QTest::newRow("smallest") << -32768.0 << true << -32768;
    QTest::newRow("half below smallest goes even") << -32768.5 << true << -32768;
    QTest::newRow("below smallest") << -32769.0 << false << 0;
    QTest::newRow("half to even") << 2.5 << true << 2;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << false << 0;
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << false << 0;
}

// ToInt16 returns an empty optional when the value does not fit, and the value is compared only
// when one is present.
void TestTextAndNumbers::toInt16() {
    QFETCH(double, value);
    QFETCH(bool, fits);
    QFETCH(int, expected);
    const std::optional<std::int16_t> result = ToInt16(value);
    QCOMPARE(result.has_value(), fits);
    if (fits)
        QCOMPARE(int(*result), expected);
}

// NumberToText writes at most 15 significant digits, drops trailing zeros and writes -0.0 as "0".
// It switches to "E+nn" or "E-nn" form, with at least two exponent digits, once the decimal
// exponent reaches 15 or falls below -4.
void TestTextAndNumbers::numberToText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0");
    QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
    QTest::newRow("whole") << 300.0 << QStringLiteral("300");
    QTest::newRow("decimal") << 1250.5 << QStringLiteral("1250.5");
    QTest::newRow("negative") << -2.0 << QStringLiteral("-2");
    QTest::newRow("tenth") << 0.1 << QStringLiteral("0.1");
    // 0.1 + 0.2 is slightly above 0.3 as a double, and rounding to 15 digits hides the difference.
    QTest::newRow("sum shows 15 digits") << 0.1 + 0.2 << QStringLiteral("0.3");
    QTest::newRow("third") << 1.0 / 3 << QStringLiteral("0.333333333333333");
    QTest::newRow("two thirds rounds") << 2.0 / 3 << QStringLiteral("0.666666666666667");
    QTest::newRow("fifteen digits") << 123456789012345.0 << QStringLiteral("123456789012345");
    QTest::newRow("1E+15") << 1e15 << QStringLiteral("1E+15");
    QTest::newRow("sixteen digits") << 1234567890123456.0 << QStringLiteral("1.23456789012346E+15");
    // At 15 digits this value rounds to 1000000000000000, which has exponent 15, so plain or
    // exponent form is chosen after rounding and not before.
    QTest::newRow("rounds up to 1E+15") << 999999999999999.9 << QStringLiteral("1E+15");
    QTest::newRow("large") << 1e100 << QStringLiteral("1E+100");
    QTest::newRow("0.0001") << 0.0001 << QStringLiteral("0.0001");
    QTest::newRow("1E-05") << 0.00001 << QStringLiteral("1E-05");
    QTest::newRow("negative small") << -0.000015 << QStringLiteral("-1.5E-05");
    QTest::newRow("tiny") << 1.5e-300 << QStringLiteral("1.5E-300");
    QTest::newRow("money") << 1000.0 + 12.5 * 3 << QStringLiteral("1037.5");
    // 15 digits of these would round past the largest double: rounded toward zero instead.
    QTest::newRow("largest") << std::numeric_limits<double>::max() << QStringLiteral("1.79769313486231E+308");
    QTest::newRow("largest negative") << -std::numeric_limits<double>::max()
                                      << QStringLiteral("-1.79769313486231E+308");
    QTest::newRow("just above the largest 15 digits") << 1.797693134862311E+308
                                                       << QStringLiteral("1.79769313486231E+308");
    // The smallest subnormal double is still written with 15 significant digits.
    QTest::newRow("smallest") << std::numeric_limits<double>::denorm_min() << QStringLiteral("4.94065645841247E-324");
}

// The expected text is read back with LeadingNumber and written again, and it must come out
// identical. This also requires LeadingNumber to accept the "E+15" and "E-05" forms. The double
// itself need not survive: 1/3 loses bits at 15 digits.
void TestTextAndNumbers::numberToText() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(NumberToText(value), expected);
    // What is written reads back to the same text.
    QCOMPARE(NumberToText(LeadingNumber(expected)), expected);
}

// Dates are day/month/year, either slash-separated or as eight digits ddmmyyyy. Each part is read
// like LeadingNumber and range-checked before its fraction is cut off, so "1.9" is day 1 but
// "31.5" and "0.5" are refused. Years run from 1000 to 3000 inclusive, with Gregorian leap years.
void TestTextAndNumbers::parseDate_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected"); // invalid: refused
    const QDate refused;
    QTest::newRow("plain") << QStringLiteral("31/12/1999") << QDate(1999, 12, 31);
    QTest::newRow("eight digits") << QStringLiteral("31121999") << QDate(1999, 12, 31);
    QTest::newRow("day first") << QStringLiteral("1/2/2000") << QDate(2000, 2, 1);
    QTest::newRow("leading zeros") << QStringLiteral("01/01/2000") << QDate(2000, 1, 1);
    QTest::newRow("text after year") << QStringLiteral("1/1/2000abc") << QDate(2000, 1, 1);
    QTest::newRow("blanks around parts") << QStringLiteral(" 5 / 3 / 2000") << QDate(2000, 3, 5);
    QTest::newRow("fractions cut down") << QStringLiteral("1.9/2.9/2000.9") << QDate(2000, 2, 1);
    QTest::newRow("third slash ends year") << QStringLiteral("1/2/2000/5") << QDate(2000, 2, 1);
    QTest::newRow("leap day 2000") << QStringLiteral("29/2/2000") << QDate(2000, 2, 29);
    QTest::newRow("first year") << QStringLiteral("1/1/1000") << QDate(1000, 1, 1);
    QTest::newRow("last year") << QStringLiteral("31/12/3000") << QDate(3000, 12, 31);
    QTest::newRow("two-digit year") << QStringLiteral("1/1/99") << refused;
    QTest::newRow("day 0") << QStringLiteral("0/1/2000") << refused;
    QTest::newRow("day 32") << QStringLiteral("32/1/2000") << refused;
    QTest::newRow("day 31.5") << QStringLiteral("31.5/1/2000") << refused;
    QTest::newRow("day 0.5") << QStringLiteral("0.5/1/2000") << refused;
    QTest::newRow("month 13") << QStringLiteral("1/13/2000") << refused;
    QTest::newRow("year 999") << QStringLiteral("1/1/999") << refused;
    QTest::newRow("year 3001") << QStringLiteral("1/1/3001") << refused;
    // 3000.5 is over the limit before it is cut down, so the date is refused even though 3000
    // itself is accepted.
    QTest::newRow("year 3000.5") << QStringLiteral("1/1/3000.5") << refused;
    QTest::newRow("29 February 1900") << QStringLiteral("29/2/1900") << refused;
    QTest::newRow("29 February 1999") << QStringLiteral("29/2/1999") << refused;
    QTest::newRow("30 February") << QStringLiteral("30/2/2000") << refused;
    QTest::newRow("31 April") << QStringLiteral("31/4/2000") << refused;
    QTest::newRow("seven digits") << QStringLiteral("3112199") << refused;
    QTest::newRow("eight with a letter") << QStringLiteral("3112199a") << refused;
    QTest::newRow("eight digits invalid") << QStringLiteral("31021999") << refused;
    QTest::newRow("no year") << QStringLiteral("1/1") << refused;
    QTest::newRow("empty month") << QStringLiteral("1//2000") << refused;
    QTest::newRow("empty") << QString() << refused;
    QTest::newRow("dashes") << QStringLiteral("31-12-1999") << refused;
    // "31.12" is read as one fractional day, which leaves no slash parts, so the date is refused.
    QTest::newRow("dots") << QStringLiteral("31.12.1999") << refused;
    // The blank is skipped and "10" joins the year, giving 199910, which is out of range.
    QTest::newRow("time joins the year") << QStringLiteral("1/1/1999 10:00") << refused;
    // "1e999" reads as infinity, which fails the year range.
    QTest::newRow("huge year") << QStringLiteral("1/1/1e999") << refused;
}

// The output date starts from a sentinel value. A refused text must leave it untouched, and the
// return value must match whether a date was expected.
void TestTextAndNumbers::parseDate() {
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    const QDate untouched(1970, 6, 15);
    QDate date = untouched;
    QCOMPARE(ParseDate(text, date), expected.isValid());
    QCOMPARE(date, expected.isValid() ? expected : untouched);
}

// FormatDate writes dd/MM/yyyy with zero padding, and its output parses back to the same date.
// MakeDate takes day, month and year in that order. FormatTime drops milliseconds rather than
// rounding them, so 23:59:59.999 stays 23:59:59.
void TestTextAndNumbers::formatDateAndTime() {
    QCOMPARE(FormatDate(QDate(2000, 3, 5)), QStringLiteral("05/03/2000"));
    QCOMPARE(FormatDate(QDate(1999, 12, 31)), QStringLiteral("31/12/1999"));
    QCOMPARE(FormatDate(QDate(1000, 1, 1)), QStringLiteral("01/01/1000"));
    QDate back;
    QVERIFY(ParseDate(FormatDate(QDate(2000, 3, 5)), back));
    QCOMPARE(back, QDate(2000, 3, 5));
    QCOMPARE(MakeDate(5, 3, 2000), QDate(2000, 3, 5));

    QCOMPARE(FormatTime(QTime(0, 5, 9)), QStringLiteral("00:05:09"));
    QCOMPARE(FormatTime(QTime(23, 59, 59, 999)), QStringLiteral("23:59:59"));
    QCOMPARE(FormatTime(QTime(13, 0, 0)), QStringLiteral("13:00:00"));
}

// IsFormattedDate accepts only the stored form: a two-digit day and month, a four-digit year in
// 1000..3000, slashes, and a real calendar date. Short parts, blanks and dashes are refused even
// though ParseDate accepts some of them.
void TestTextAndNumbers::isFormattedDate_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("stored form") << QStringLiteral("05/03/2000") << true;
    QTest::newRow("leap day") << QStringLiteral("29/02/2000") << true;
    QTest::newRow("short parts") << QStringLiteral("5/3/2000") << false;
    QTest::newRow("no leap day") << QStringLiteral("29/02/1999") << false;
    QTest::newRow("day 00") << QStringLiteral("00/01/2000") << false;
    QTest::newRow("year 0999") << QStringLiteral("01/01/0999") << false;
    QTest::newRow("year 3001") << QStringLiteral("01/01/3001") << false;
    QTest::newRow("letters") << QStringLiteral("aa/01/2000") << false;
    QTest::newRow("blank") << QStringLiteral(" 1/01/2000") << false;
    QTest::newRow("dashes") << QStringLiteral("05-03-2000") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestTextAndNumbers::isFormattedDate() {
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(IsFormattedDate(text), expected);
    // It never accepts what the general reader would read differently.
    QDate parsed;
    // Each accepted text must parse, and it must format back to the identical characters.
    if (expected) {
        QVERIFY(ParseDate(text, parsed));
        QCOMPARE(FormatDate(parsed), text);
    }
}

// DaysUntil is clamped to plus or minus 10,000 days. For example 40 * 366 = 14,640 days ahead
// gives 10,000. DaysSince is its negation, and DateHasPassed is true only for dates before today,
// never for today itself.
void TestTextAndNumbers::dayCounts_data() {
    QTest::addColumn<int>("offset"); // days from today
    QTest::addColumn<int>("until");
    QTest::addColumn<bool>("passed");
    QTest::newRow("today") << 0 << 0 << false;
    QTest::newRow("tomorrow") << 1 << 1 << false;
    QTest::newRow("yesterday") << -1 << -1 << true;
    QTest::newRow("limit ahead") << 10000 << 10000 << false;
    QTest::newRow("past the limit ahead") << 10001 << 10000 << false;
    QTest::newRow("forty years ahead") << 40 * 366 << 10000 << false;
    QTest::newRow("limit behind") << -10000 << -10000 << true;
    QTest::newRow("forty years behind") << -40 * 366 << -10000 << true;
}

void TestTextAndNumbers::dayCounts() {
    QFETCH(int, offset);
    QFETCH(int, until);
    QFETCH(bool, passed);
    // Passing a fixed "today" keeps the results independent of the clock.
    const QDate today(2000, 1, 1);
    const QDate date = today.addDays(offset);
    QCOMPARE(DaysUntil(date, today), until);
    QCOMPARE(DaysSince(date, today), -until);
    QCOMPARE(DateHasPassed(date, today), passed);
}

// FileExists is true for both files and directories. It is false for an empty path and for a path
// under a directory that does not exist.
void TestTextAndNumbers::fileExists() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("profile.qrv"));
    QVERIFY(!FileExists(file));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.close();
    QVERIFY(FileExists(file));
    QVERIFY(FileExists(dir.path()));
    QVERIFY(!FileExists(QString()));
    QVERIFY(!FileExists(dir.filePath(QStringLiteral("missing/deeper"))));
}

void TestTextAndNumbers::linksCountAsTaken() {
    // A link, even one that points nowhere, is a file to be asked about, and the question names
    // the file that would be written.
    QTemporaryDir dir;
    // The target lies in a directory that is never created, so the link dangles. FileExists, which
    // follows the link, says false, while PathIsTaken sees the link itself.
    const QString target = dir.filePath(QStringLiteral("elsewhere/victim.txt"));
    const QString link = dir.filePath(QStringLiteral("report.html"));
    QVERIFY(QFile::link(target, link));
    QVERIFY(!FileExists(link));
    QVERIFY(PathIsTaken(link));
    QVERIFY(!PathIsTaken(dir.filePath(QStringLiteral("free.html"))));
    QVERIFY(!PathIsTaken(QString()));
    // For a link, the question names both the link and its target, separates the sentences with
    // "\r\r", and asks about overwriting the target.
    QCOMPARE(OverwriteQuestion(link), QStringLiteral("The file '") + link + QStringLiteral("' is a link to '") + target +
                                          QStringLiteral("'.\r\rDo you want to overwrite '") + target +
                                          QStringLiteral("'?"));
    const QString plain = dir.filePath(QStringLiteral("plain.html"));
    QFile file(plain);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(PathIsTaken(plain));
    // A regular file gets the short question, which names no path.
    QCOMPARE(OverwriteQuestion(plain), QStringLiteral("This file exists. Do you want to overwrite it?"));
}

void TestTextAndNumbers::fileStampSeesLinksAndVanishedFiles_data() {
    // What happens to the profile's path after the stamp was taken. "link:" rows start with the
    // path a link to the file "a.qrv".
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("changed");
    QTest::newRow("nothing") << QStringLiteral("none") << false;
    QTest::newRow("touched") << QStringLiteral("touch") << false;
    // Same size, written at once: in the tick of the stamp, so the times alone cannot tell.
    QTest::newRow("content") << QStringLiteral("write") << true;
    QTest::newRow("content, times put back") << QStringLiteral("write, times back") << true;
    QTest::newRow("content, in place") << QStringLiteral("write in place") << true;
    QTest::newRow("deleted") << QStringLiteral("delete") << true;
    QTest::newRow("replaced by a dangling link") << QStringLiteral("dangling") << true;
    QTest::newRow("replaced by a link to the same content") << QStringLiteral("link to copy") << true;
    QTest::newRow("link: nothing") << QStringLiteral("link:none") << false;
    QTest::newRow("link: its file written") << QStringLiteral("link:write") << true;
    QTest::newRow("link: pointed elsewhere") << QStringLiteral("link:retarget") << true;
    QTest::newRow("link: replaced by its file's copy") << QStringLiteral("link:plain") << true;
}

// a.qrv and copy.qrv hold the same bytes, so only a stamp that tracks which file the path leads to
// can tell a retarget apart from no change. For "link:" rows the path is made a link to a.qrv, and
// mid(5) strips the five-character prefix.
void TestTextAndNumbers::fileStampSeesLinksAndVanishedFiles() {
    QFETCH(QString, change);
    QFETCH(bool, changed);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("profile.qrv"));
    const QString a = dir.filePath(QStringLiteral("a.qrv"));
    const QString copy = dir.filePath(QStringLiteral("copy.qrv"));
    // A failed QVERIFY or QCOMPARE inside this lambda returns only from the lambda. Qt Test
    // records the failure, and the test then carries on.
    auto write = [](const QString& file, const QByteArray& bytes) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(bytes), bytes.size());
    };
    write(a, "Risk=A\r\n");
    write(copy, "Risk=A\r\n");
    const bool viaLink = change.startsWith(QStringLiteral("link:"));
    if (viaLink) {
        QVERIFY(QFile::link(a, path));
        change = change.mid(5);
    } else {
        write(path, "Risk=A\r\n");
    }
    // The stamp is taken once setup is done, and ChangedOnDisk is compared against it only after
    // the change below.
    FileStamp stamp = FileStamp::Take(path);
    QVERIFY(stamp.IsValid());
    // For link rows, writes go to the file behind the link, and the link itself stays unchanged.
    const QString file = viaLink ? a : path;
    if (change == u"touch") {
        // Only the modification time moves, 60 seconds ahead, and the bytes stay the same, so this
        // row expects no change.
        QFile(file).setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    } else if (change == u"write") {
        write(file, "Risk=B\r\n");
    } else if (change == u"write, times back") {
        // As a copy keeping times does, to the nanosecond.
        struct stat before {};
        QCOMPARE(stat(QFile::encodeName(file).constData(), &before), 0);
        write(file, "Risk=B\r\n");
        // times[0] set to UTIME_OMIT leaves the access time alone, while times[1] restores the old
        // modification time from stat. The new content therefore carries exactly the stamped time.
        const timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
        QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
    } else if (change == u"write in place") {
        QFile out(file);
        QVERIFY(out.open(QIODevice::ReadWrite));
        // Offset 5 is the 'A' in "Risk=A\r\n". Overwriting it with 'C' changes the content but
        // keeps the size and the file.
        QVERIFY(out.seek(5));
        QCOMPARE(out.write("C"), qint64(1));
    } else if (change == u"delete") {
        QVERIFY(QFile::remove(path));
    } else if (change == u"dangling") {
        QVERIFY(QFile::remove(path));
        // The replacement link points at a file that is never created.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere.qrv")), path));
    } else if (change == u"link to copy") {
        QVERIFY(QFile::remove(path));
        // Both this row and "retarget" end with path linked to copy.qrv. Here a regular file is
        // replaced, while in "retarget" an existing link to a.qrv is repointed.
        QVERIFY(QFile::link(copy, path));
    } else if (change == u"retarget") {
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::link(copy, path));
    } else if (change == u"plain") {
        QVERIFY(QFile::remove(path));
        // The link is replaced by a regular file with identical bytes, and this must still count
        // as changed.
        QVERIFY(QFile::copy(copy, path));
    }
    QCOMPARE(stamp.ChangedOnDisk(), changed);
}

// FileNameOfPath returns what follows the last slash or backslash, whichever comes later. A path
// that ends in a separator gives an empty name.
void TestTextAndNumbers::fileNameOfPath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("backslashes") << QStringLiteral("C:\\A\\b.qrv") << QStringLiteral("b.qrv");
    QTest::newRow("slashes") << QStringLiteral("/home/user/b.qrv") << QStringLiteral("b.qrv");
    QTest::newRow("no separator") << QStringLiteral("b.qrv") << QStringLiteral("b.qrv");
    QTest::newRow("ends in backslash") << QStringLiteral("C:\\A\\") << QString();
    QTest::newRow("ends in slash") << QStringLiteral("/home/") << QString();
    QTest::newRow("slash after backslash") << QStringLiteral("a\\b/c.qrv") << QStringLiteral("c.qrv");
    QTest::newRow("backslash after slash") << QStringLiteral("a/b\\c.qrv") << QStringLiteral("c.qrv");
    QTest::newRow("empty") << QString() << QString();
}

void TestTextAndNumbers::fileNameOfPath() {
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(FileNameOfPath(path), expected);
}

// Valid UTF-8 here excludes truncated sequences, stray continuation bytes, overlong forms,
// surrogates, code points above U+10FFFF and the byte FF. The long ASCII rows make sure a bad byte
// inside a run of ASCII is still caught.
void TestTextAndNumbers::isValidUtf8_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("expected");
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("ascii") << QByteArray("plain text, long enough for the fast path") << true;
    QTest::newRow("two bytes") << QByteArray("caf\xC3\xA9") << true;
    QTest::newRow("three bytes") << QByteArray("\xE2\x82\xAC") << true;
    QTest::newRow("four bytes") << QByteArray("\xF0\x9F\x98\x80") << true;
    QTest::newRow("largest code point") << QByteArray("\xF4\x8F\xBF\xBF") << true;
    QTest::newRow("cut at the end") << QByteArray("abcdefgh\xC3") << false;
    QTest::newRow("cut three bytes") << QByteArray("\xE2\x82") << false;
    QTest::newRow("lone continuation") << QByteArray("\x80") << false;
    QTest::newRow("latin1 e acute") << QByteArray("caf\xE9") << false;
    QTest::newRow("overlong two") << QByteArray("\xC0\x80") << false;
    QTest::newRow("overlong three") << QByteArray("\xE0\x80\x80") << false;
    QTest::newRow("overlong four") << QByteArray("\xF0\x8F\xBF\xBF") << false;
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
    QTest::newRow("beyond unicode") << QByteArray("\xF4\x90\x80\x80") << false;
    QTest::newRow("byte FF") << QByteArray("\xFF") << false;
    QTest::newRow("bad continuation") << QByteArray("\xC3\x28") << false;
    QTest::newRow("bad byte inside ascii run") << QByteArray("abcdefghijk\x92lmnopqrstuvwxyz") << false;
    QTest::newRow("mixed lengths") << QByteArray("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 end") << true;
    QTest::newRow("valid then latin1") << QByteArray("\xC3\xA9\xE2\x82\xAC\xE9") << false;
    QTest::newRow("lead byte before ascii") << QByteArray("\xF0\x9F\x98" "a") << false;
}

// Every pair of cut points splits the bytes into three pieces, and these are fed to a streaming
// Utf8Check. For n bytes that is (n+1)(n+2)/2 splits, which is 6 for "\xE2\x82". Agreement in
// every split requires the check to carry a partial character across Add calls.
void TestTextAndNumbers::isValidUtf8() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, expected);
    QCOMPARE(IsValidUtf8(bytes.constData(), bytes.size()), expected);
    // Bytes checked in pieces, cut anywhere (inside a character too), get the same answer.
    const QByteArrayView view(bytes);
    for (qsizetype first = 0; first <= view.size(); ++first) {
        for (qsizetype second = first; second <= view.size(); ++second) {
            Utf8Check check;
            check.Add(view.first(first));
            check.Add(view.sliced(first, second - first));
            check.Add(view.sliced(second));
            // The message names the two cut points, so a failing split can be reproduced.
            QVERIFY2(check.Valid() == expected, qPrintable(QStringLiteral("cut at %1 and %2").arg(first).arg(second)));
        }
    }
}

// Valid UTF-8, ASCII included, is detected as UTF-8, and a leading EF BB BF counts as a 3-byte
// mark. Anything else is read as Windows-1252 with a mark length of 0.
void TestTextAndNumbers::detectEncoding_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<int>("bomLength");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("ascii") << QByteArray("abc") << true << 0 << QStringLiteral("abc");
    QTest::newRow("utf8") << QByteArray("caf\xC3\xA9") << true << 0 << QStringLiteral("caf\u00E9");
    QTest::newRow("utf8 with mark") << QByteArray("\xEF\xBB\xBF\xE2\x82\xAC") << true << 3
                                    << QStringLiteral("\u20AC");
    QTest::newRow("mark only") << QByteArray("\xEF\xBB\xBF") << true << 3 << QString();
    QTest::newRow("windows-1252") << QByteArray("caf\xE9 \x80") << false << 0
                                  << QStringLiteral("caf\u00E9 \u20AC");
    // Here the mark is followed by a byte that is not valid UTF-8. The whole input is read as
    // 1252, and the mark's three bytes become three ordinary characters.
    QTest::newRow("mark then 1252") << QByteArray("\xEF\xBB\xBF\xE9") << false << 0
                                    << QStringLiteral("\u00EF\u00BB\u00BF\u00E9");
}

// DecodeText leaves the mark out of the text only when the input is decoded as UTF-8.
void TestTextAndNumbers::detectEncoding() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    QFETCH(int, bomLength);
    QFETCH(QString, decoded);
    const DetectedEncoding detected = DetectEncoding(bytes);
    QCOMPARE(detected.encoding, utf8 ? TextEncoding::Utf8 : TextEncoding::Windows1252);
    QCOMPARE(int(detected.bomLength), bomLength);
    QCOMPARE(DecodeText(bytes), decoded);
}

// EncodeText writes Windows-1252 with no mark when every character has a 1252 byte, and otherwise
// UTF-8 behind a mark. U+0080 has no 1252 byte, because 0x80 is the euro sign, so it forces UTF-8.
void TestTextAndNumbers::encodeText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray bom("\xEF\xBB\xBF");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("ascii") << QStringLiteral("Power, Risk 50%") << QByteArray("Power, Risk 50%");
    QTest::newRow("latin") << QStringLiteral("caf\u00E9 \u00A3") << QByteArray("caf\xE9 \xA3");
    QTest::newRow("1252 extras") << QStringLiteral("\u20AC\u2019\u0178") << QByteArray("\x80\x92\x9F");
    QTest::newRow("greek") << QStringLiteral("\u03A9 caf\u00E9") << bom + QByteArray("\xCE\xA9 caf\xC3\xA9");
    QTest::newRow("emoji") << QStringLiteral("a\U0001F600") << bom + QByteArray("a\xF0\x9F\x98\x80");
    QTest::newRow("C1 control without 1252 byte") << QStringLiteral("\u0080") << bom + QByteArray("\xC2\x80");
}

void TestTextAndNumbers::encodeText() {
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(EncodeText(text), expected);
}

// Each of the 256 bytes decodes to exactly one character, and unassigned bytes such as 0x81 keep
// their own number. The decoded text therefore has a 1252 byte for every character and encodes
// back to the same bytes with no mark.
void TestTextAndNumbers::everyByteRoundTripsThroughWindows1252() {
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes += char(b);
    const QString text = DecodeBytes(bytes.constData(), bytes.size(), TextEncoding::Windows1252);
    QCOMPARE(text.size(), 256);
    QCOMPARE(text.at(0x80), QChar(0x20AC));
    QCOMPARE(text.at(0x81), QChar(0x81)); // unassigned bytes keep their number
    QCOMPARE(text.at(0xE9), QChar(0xE9));
    QCOMPARE(EncodeText(text), bytes);
    QCOMPARE(DecodeText(bytes), text); // not valid UTF-8, so read as 1252
}

void TestTextAndNumbers::encodedTextReadsBackUnchanged_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QStringLiteral("Entity Risks");
    QTest::newRow("latin") << QStringLiteral("Caf\u00E9 \u00A3100 \u20AC");
    QTest::newRow("mixed") << QStringLiteral("\u03A9 and \u00E9");
    // Texts whose 1252 bytes happen to be valid UTF-8 must not be misread.
    QTest::newRow("looks like utf8") << QStringLiteral("\u00C3\u00A9");
    QTest::newRow("looks like a mark") << QStringLiteral("\u00EF\u00BB\u00BFabc");
    QTest::newRow("pound mojibake") << QStringLiteral("Budget \u00C2\u00A3 500");
}

void TestTextAndNumbers::encodedTextReadsBackUnchanged() {
    QFETCH(QString, text);
    QCOMPARE(DecodeText(EncodeText(text)), text);
}

QTEST_GUILESS_MAIN(TestTextAndNumbers)
#include "TestTextAndNumbers.moc"
