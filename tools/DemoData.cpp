/*
 * Fills an open store with demo groups and contacts that depend only on the sizes and the seed.
 * fill checks the sizes, then insertGroups writes the groups and insertContacts writes the
 * contacts. Each contact takes a group code and then twelve texts from contactTexts, which draws
 * from the fixed word lists through one Random stream. The number of draws per contact varies with
 * the branches taken, and the stream is consumed in a fixed order. Adding, removing or reordering
 * any draw therefore changes every later row for the same seed.
 */
#include "tools/DemoData.h"

#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "store/Statement.h"
#include "store/UserText.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// SplitMix64 with hand-made ranges: std distributions differ between standard
// libraries, and a seed must give the same file everywhere.
class Random
{
public:
    // The whole generator state is this one 64-bit value, so a Random started from the same seed
    // repeats its sequence exactly.
    explicit Random(quint64 seed) : m_state(seed) {}

    // Each call advances the state by a fixed increment, with unsigned wrap-around modulo 2^64,
    // and then mixes a copy of it. Every draw below costs exactly one call.
    quint64 next()
    {
        m_state += 0x9E3779B97F4A7C15ULL;
        quint64 z = m_state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // Uniform in [0, bound) by multiply-shift; the bias is far below anything visible.
    int below(int bound) { return int(((next() >> 32) * quint64(bound)) >> 32); }
    // Inclusive at both ends and needs high >= low. For example, between(1, 250) is 1 +
    // below(250), which is 1..250.
    int between(int low, int high) { return low + below(high - low + 1); }
    // True for percent of the 100 equally likely outcomes. With percent 85, below(100) must land
    // in 0..84.
    bool chance(int percent) { return below(100) < percent; }

    // Costs one draw and returns a reference into the array, which lives for the whole program.
    template <size_t N> const QString& pick(const std::array<QString, N>& items)
    {
        return items[size_t(below(int(N)))];
    }

    // Digits drawn from `allowed`, e.g. "0123456789".
    QString digits(int count, const char* allowed)
    {
        // Each character costs one draw. A count of 0 gives an empty string and draws nothing.
        const int choices = int(qstrlen(allowed));
        QString text;
        text.reserve(count);
        for (int i = 0; i < count; ++i)
            text += QLatin1Char(allowed[below(choices)]);
        return text;
    }

private:
    quint64 m_state;
};

const std::array<QString, 22> GroupNames = {
    u"خانواده"_s,
    u"دوستان"_s,
    u"همکاران"_s,
    u"مشتریان"_s,
    u"تامین‌کنندگان"_s,
    u"پزشکان"_s,
    u"همسایگان"_s,
    u"دانشگاه"_s,
    u"باشگاه"_s,
    u"اداره"_s,
    u"بانک‌ها"_s,
    u"تعمیرکاران"_s,
    u"هم‌کلاسی‌ها"_s,
    u"فروشگاه‌ها"_s,
    u"رستوران‌ها"_s,
    u"آموزشگاه"_s,
    u"بیمه"_s,
    u"وکلا"_s,
    u"خدمات شهری"_s,
    u"آژانس‌ها"_s,
    u"چاپخانه‌ها"_s,
    u"گالری‌ها"_s,
};

const std::array<QString, 44> FirstNames = {
    u"پریسا"_s,  u"چنگیز"_s, u"ژاله"_s,  u"گلناز"_s,  u"بهرام"_s,  u"کاوه"_s,  u"پرویز"_s,  u"پروین"_s,
    u"چکاوک"_s,  u"ژیلا"_s,  u"ژینا"_s,  u"گلاره"_s,  u"گودرز"_s,  u"پگاه"_s,  u"پیمان"_s,  u"مژگان"_s,
    u"نگار"_s,   u"گیتی"_s,  u"سپیده"_s, u"مهرداد"_s, u"کیوان"_s,  u"یگانه"_s, u"آرش"_s,    u"سیاوش"_s,
    u"فرزانه"_s, u"لیلا"_s,  u"مریم"_s,  u"علی"_s,    u"رضا"_s,    u"حسین"_s,  u"زهرا"_s,   u"نرگس"_s,
    u"شاهرخ"_s,  u"بیژن"_s,  u"منیژه"_s, u"پژمان"_s,  u"داریوش"_s, u"فرشته"_s, u"کامران"_s, u"کیمیا"_s,
    u"یاسمن"_s,  u"پوپک"_s,  u"گیو"_s,   u"چیستا"_s,
};

const std::array<QString, 40> FamilyNames = {
    u"احمدی"_s,    u"پاکزاد"_s, u"چراغی"_s,   u"ژیان"_s,     u"گلزار"_s,           u"کرمانی"_s,
    u"پورمحمدی"_s, u"چگینی"_s,  u"گرجی"_s,    u"طباطبایی"_s, u"موسوی"_s,           u"رضایی"_s,
    u"حسینی"_s,    u"کریمی"_s,  u"صادقی"_s,   u"قربانی"_s,   u"نیک‌پور"_s, u"پهلوان"_s,
    u"چاوشی"_s,    u"ژرفا"_s,   u"گودرزی"_s,  u"بیگی"_s,     u"یزدانی"_s,          u"شیرازی"_s,
    u"تهرانی"_s,   u"کاشانی"_s, u"میرزایی"_s, u"پارسا"_s,    u"فرهادی"_s,          u"زمانی"_s,
    u"جعفری"_s,    u"نوروزی"_s, u"اکبری"_s,   u"باقری"_s,    u"سلطانی"_s,          u"رستمی"_s,
    u"پیرنیا"_s,   u"چمنی"_s,   u"گنجی"_s,    u"کیانی"_s,
};

// Tehran comes first: it is drawn far more often than the rest.
const std::array<std::array<QString, 2>, 31> Cities = {{
    {u"تهران"_s, u"021"_s},    {u"اصفهان"_s, u"031"_s},   {u"مشهد"_s, u"051"_s},
    {u"شیراز"_s, u"071"_s},    {u"تبریز"_s, u"041"_s},    {u"کرج"_s, u"026"_s},
    {u"اهواز"_s, u"061"_s},    {u"قم"_s, u"025"_s},       {u"رشت"_s, u"013"_s},
    {u"کرمان"_s, u"034"_s},    {u"یزد"_s, u"035"_s},      {u"همدان"_s, u"081"_s},
    {u"ارومیه"_s, u"044"_s},   {u"کرمانشاه"_s, u"083"_s}, {u"زاهدان"_s, u"054"_s},
    {u"اراک"_s, u"086"_s},     {u"قزوین"_s, u"028"_s},    {u"ساری"_s, u"011"_s},
    {u"گرگان"_s, u"017"_s},    {u"زنجان"_s, u"024"_s},    {u"سنندج"_s, u"087"_s},
    {u"بندرعباس"_s, u"076"_s}, {u"اردبیل"_s, u"045"_s},   {u"خرم‌آباد"_s, u"066"_s},
    {u"بوشهر"_s, u"077"_s},    {u"سمنان"_s, u"023"_s},    {u"بیرجند"_s, u"056"_s},
    {u"ایلام"_s, u"084"_s},    {u"یاسوج"_s, u"074"_s},    {u"شهرکرد"_s, u"038"_s},
    {u"بجنورد"_s, u"058"_s},
}};

const std::array<QString, 20> MobilePrefixes = {
    u"0910"_s, u"0911"_s, u"0912"_s, u"0913"_s, u"0914"_s, u"0915"_s, u"0916"_s,
    u"0917"_s, u"0918"_s, u"0919"_s, u"0901"_s, u"0902"_s, u"0903"_s, u"0921"_s,
    u"0922"_s, u"0935"_s, u"0936"_s, u"0937"_s, u"0938"_s, u"0939"_s,
};

const std::array<QString, 20> Workplaces = {
    u"کارخانه قند"_s,
    u"کارخانه سیمان"_s,
    u"ایران‌خودرو"_s,
    u"سایپا"_s,
    u"فولاد مبارکه"_s,
    u"پتروشیمی بندر امام"_s,
    u"شرکت نفت پارس"_s,
    u"کارخانه چینی زرین"_s,
    u"کارخانه کاشی"_s,
    u"شرکت مخابرات"_s,
    u"بیمارستان امام"_s,
    u"بانک ملی"_s,
    u"دانشگاه تهران"_s,
    u"چاپخانه گلشن"_s,
    u"نساجی مازندران"_s,
    u"کارخانه کبریت‌سازی"_s,
    u"شرکت پخش البرز"_s,
    u"کارخانه ماکارونی"_s,
    u"کارگاه نجاری پگاه"_s,
    u"شرکت گاز"_s,
};

const std::array<QString, 24> Streets = {
    u"ولیعصر"_s,   u"انقلاب"_s,  u"آزادی"_s,      u"شریعتی"_s,    u"کریمخان زند"_s, u"چهارباغ"_s,
    u"پاسداران"_s, u"فردوسی"_s,  u"حافظ"_s,       u"سعدی"_s,      u"مطهری"_s,       u"بهشتی"_s,
    u"جمهوری"_s,   u"طالقانی"_s, u"امام خمینی"_s, u"نواب"_s,      u"گلستان"_s,      u"پیروزی"_s,
    u"ستارخان"_s,  u"چمران"_s,   u"کشاورز"_s,     u"ژاندارمری"_s, u"گاندی"_s,       u"پونک"_s,
};

const std::array<QString, 10> Squares = {
    u"ونک"_s,      u"تجریش"_s, u"انقلاب"_s, u"آزادی"_s, u"هفت‌تیر"_s,
    u"نقش جهان"_s, u"ارگ"_s,   u"ساعت"_s,   u"شهدا"_s,  u"گلها"_s,
};

const std::array<QString, 18> Alleys = {
    u"گلها"_s,   u"یاس"_s,        u"نسترن"_s,  u"بهار"_s, u"پروانه"_s, u"شقایق"_s,
    u"لاله"_s,   u"نرگس"_s,       u"ارغوان"_s, u"پونه"_s, u"چنار"_s,   u"ژاله"_s,
    u"گلستان"_s, u"شهید رضایی"_s, u"دوم"_s,    u"سوم"_s,  u"چهارم"_s,  u"پنجم"_s,
};

// Some people type on an Arabic keyboard layout; their yeh and kaf differ from the Persian ones.
QString arabicSpelling(QString text)
{
    return text.replace(QChar(0x06CC), QChar(0x064A)).replace(QChar(0x06A9), QChar(0x0643));
}

// Names repeat once the list runs out, with a number added. For index 25 with 22 names: 25 % 22 =
// 3 gives the fourth name, and 25 / 22 + 1 = 2 is appended, so the first repeat carries 2. Indexes
// 0..21 give the bare names.
QString groupName(int index)
{
    const int listSize = int(GroupNames.size());
    QString name = GroupNames[size_t(index % listSize)];
    if (index >= listSize)
        name += u' ' + UserText::persianNumber(index / listSize + 1);
    return name;
}

QString localNumber(Random& random, int length)
{
    // The first digit comes from 2..9, so a local number never begins with 0 or 1. The remaining
    // length - 1 digits are unrestricted.
    QString number = random.digits(1, "23456789");
    number += random.digits(length - 1, "0123456789");
    return number;
}

// Ten digits without 0 or 2 in the first five and without 2 afterwards, as Iranian post codes are.
QString postalCode(Random& random)
{
    QString code = random.digits(4, "13456789");
    code += random.digits(1, "1346789");
    code += random.digits(5, "013456789");
    return code;
}

// Address lines Ad1..Ad3, all empty for about one contact in seven.
std::array<QString, 3> address(Random& random)
{
    // This early return also skips every later draw of the address, so the contacts that follow
    // see a different stream.
    if (!random.chance(85))
        return {};
    std::array<QString, 3> lines;
    // About a quarter of the addresses start line one with a square, followed by the street on the
    // same line.
    if (random.chance(25)) {
        const QString square = random.pick(Squares);
        lines[0] = QStringLiteral("میدان ") + square + QStringLiteral("، ");
    }
    const QString streetKind = random.chance(80) ? QStringLiteral("خیابان ") : QStringLiteral("بلوار ");
    const QString street = random.pick(Streets);
    lines[0] += streetKind + street;
    const QString alley = random.pick(Alleys);
    // The plate is 1..250. The floor line appears in 45% of addresses, and a unit 1..20 appears in
    // half of those.
    const int plate = random.between(1, 250);
    lines[1] = QStringLiteral("کوچه ") + alley + QStringLiteral("، پلاک ") + UserText::persianNumber(plate);
    if (random.chance(45)) {
        const int floor = random.between(1, 8);
        lines[2] = QStringLiteral("طبقه ") + UserText::persianNumber(floor);
        if (random.chance(50)) {
            const int unit = random.between(1, 20);
            lines[2] += QStringLiteral("، واحد ") + UserText::persianNumber(unit);
        }
    }
    return lines;
}

// Columns Name .. Ad3 of one contact, in stored order. Every draw is its own
// statement so the sequence doesn't depend on the compiler's evaluation order.
std::array<QString, 12> contactTexts(Random& random)
{
    // The draws happen in a fixed order: name, city, phones, mobile, workplace, post code,
    // address.
    const QString first = random.pick(FirstNames);
    const QString family = random.pick(FamilyNames);
    QString name = first + u' ' + family;
    // About one name in 25 gets the Arabic letter forms.
    if (random.chance(4))
        name = arabicSpelling(name);

    QString city;
    QString prefix;
    if (random.chance(95)) {
        // Tehran is taken directly in 35% of the cases that have a city. The other 65% choose
        // uniformly among indexes 1..30, which never includes Tehran. About 0.95 × 0.35 ≈ 33% of
        // all contacts are therefore in Tehran.
        const auto& entry =
            random.chance(35) ? Cities[0] : Cities[size_t(random.between(1, Cities.size() - 1))];
        city = entry[0];
        prefix = entry[1];
    }
    // Numbers under prefix 021 have 8 digits and all others have 7. A contact with no city has an
    // empty prefix, so its numbers get 7 digits.
    const int localLength = prefix == u"021" ? 8 : 7;

    const QString home = random.chance(85) ? localNumber(random, localLength) : QString();
    const bool hasWork = random.chance(60);
    const QString company = hasWork ? localNumber(random, localLength) : QString();
    // A fax is likely only for contacts with a work number: 75% of those, against 10% of the rest.
    const QString fax = random.chance(hasWork ? 75 : 10) ? localNumber(random, localLength) : QString();
    QString mobile;
    if (random.chance(85)) {
        mobile = random.pick(MobilePrefixes);
        // A 4-digit prefix plus 7 digits always gives an 11-digit mobile number.
        mobile += random.digits(7, "0123456789");
    }
    const QString factory = random.chance(20) ? random.pick(Workplaces) : QString();
    const QString postcode = random.chance(70) ? postalCode(random) : QString();
    const std::array<QString, 3> lines = address(random);

    // The order must match the placeholders 2..13 in insertContacts: element i is bound to
    // parameter i + 2.
    return {name, home, company, fax, mobile, city, factory, prefix, postcode, lines[0], lines[1], lines[2]};
}

void insertGroups(Connection& db, int groupCount)
{
    // One prepared statement serves every row. reset after each step lets the next bind and step
    // reuse it. Codes start at 1, so index 0 becomes group 1.
    Statement insert(db, QStringLiteral("INSERT INTO Grp (Code, Name) VALUES (?, ?)"));
    for (int index = 0; index < groupCount; ++index) {
        insert.bind(1, index + 1);
        insert.bind(2, groupName(index));
        insert.step();
        insert.reset();
    }
}

void insertContacts(Connection& db, int groupCount, int contactCount, quint64 seed)
{
    Statement insert(db, QStringLiteral("INSERT INTO Phone (Code, Name, Home, Company, Fax, Mobil, City, "
                                        "Factory, Pish, Postcod, Ad1, Ad2, Ad3) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // A single stream covers all contacts, so contact n depends on every draw made for contacts
    // 0..n-1.
    Random random(seed);
    for (int contact = 0; contact < contactCount; ++contact) {
        // The group code is drawn before the texts and is uniform over 1..groupCount. It needs
        // groupCount >= 1, which fill guarantees whenever this loop runs.
        const int code = random.between(1, groupCount);
        const std::array<QString, 12> texts = contactTexts(random);
        insert.bind(1, code);
        for (size_t column = 0; column < texts.size(); ++column)
            insert.bind(int(column) + 2, texts[column]);
        insert.step();
        insert.reset();
    }
}

} // namespace

void DemoData::fill(Connection& connection, int groupCount, int contactCount, quint64 seed)
{
    // Zero is allowed for both sizes. Zero contacts with zero groups writes nothing at all.
    if (groupCount < 0 || contactCount < 0)
        throw DatabaseError(QStringLiteral("The demo sizes must not be negative."));
    // Without a group there is no code for insertContacts to draw.
    if (contactCount > 0 && groupCount == 0)
        throw DatabaseError(QStringLiteral("Demo contacts need at least one group."));
    try {
        insertGroups(connection, groupCount);
        insertContacts(connection, groupCount, contactCount, seed);
    } catch (const DatabaseError& error) {
        // Only DatabaseError is rewrapped. The rows written before the failure stay for the
        // caller's transaction to undo.
        throw DatabaseError(QStringLiteral("Cannot write the demo data: %1").arg(error.text()));
    }
}
