/*
 * Holds one constant table of key and text pairs per interface language and hands out the chosen
 * table as a span over the array. Russian and English have 30 entries each, Ukrainian 19 and every
 * other language 17. Every table lists its keys in enumeration order. localizedSourceList is the
 * only access from outside this file: it maps each language to its table with a switch.
 */
#include "models/LocalizedSourceLists.h"

// One fixed list of (key, text) pairs per language, UTF-8. English and Russian name every key; the others
// name only what they translate and show the English text for the rest. "..." is three full stops.

namespace {

using K = LocalizedKey;

// One of two full tables with all 30 keys. dns and killSwitch keep the Latin texts "DNS" and "Kill
// Switch", which also appear in English.
constexpr LocalizedPair kRussian[] = {
    {K::connected, "ПОДКЛЮЧЕНО"},
    {K::disconnected, "ОТКЛЮЧЕНО"},
    {K::connecting, "ПОДКЛЮЧЕНИЕ..."},
    {K::servers, "СЕРВЕРЫ"},
    {K::settings, "НАСТРОЙКИ"},
    {K::language, "Язык"},
    {K::connection, "СОЕДИНЕНИЕ"},
    {K::dns, "DNS"},
    {K::autoConnect, "Авто-подключение"},
    {K::killSwitch, "Kill Switch"},
    {K::bypassRussianSites, "Обход .RU/.РФ"},
    {K::about, "О ПРИЛОЖЕНИИ"},
    {K::version, "Версия"},
    {K::done, "ГОТОВО"},
    {K::general, "ОСНОВНОЕ"},
    {K::developer, "Разработчик"},
    {K::autoConnectDesc, "Автоматическое переподключение"},
    {K::killSwitchDesc, "Блокировка трафика без VPN"},
    {K::bypassDesc, "Российские сайты напрямую"},
    {K::selectLanguage, "ВЫБОР ЯЗЫКА"},
    {K::cisSection, "СНГ"},
    {K::internationalSection, "МЕЖДУНАРОДНЫЕ"},
    {K::privacyPolicy, "Политика конфиденциальности"},
    {K::earnTime, "ЗАРАБОТАЙ ВРЕМЯ"},
    {K::earnTimeSubtitle, "Смотри рекламу для VPN-времени"},
    {K::watchAds, "СМОТРЕТЬ"},
    {K::watchingAd, "РЕКЛАМА"},
    {K::timeEarned, "ВРЕМЯ ПОЛУЧЕНО!"},
    {K::dailyLimitReached, "Лимит рекламы на сегодня. Возвращайтесь завтра!"},
    {K::freeTime, "БЕСПЛАТНО"},
};

// 19 entries: the 17 that most languages share, plus autoConnectDesc and bypassDesc. It leaves out
// dns, killSwitch, killSwitchDesc, privacyPolicy and the seven keys from earnTime to freeTime.
constexpr LocalizedPair kUkrainian[] = {
    {K::connected, "ПІДКЛЮЧЕНО"},
    {K::disconnected, "ВІДКЛЮЧЕНО"},
    {K::connecting, "ПІДКЛЮЧЕННЯ..."},
    {K::servers, "СЕРВЕРИ"},
    {K::settings, "НАЛАШТУВАННЯ"},
    {K::language, "Мова"},
    {K::connection, "З'ЄДНАННЯ"},
    {K::autoConnect, "Автопідключення"},
    {K::bypassRussianSites, "Обхід .RU/.РФ"},
    {K::about, "ПРО ПРОГРАМУ"},
    {K::version, "Версія"},
    {K::done, "ГОТОВО"},
    {K::general, "ЗАГАЛЬНІ"},
    {K::developer, "Розробник"},
    {K::autoConnectDesc, "Автоматичне перепідключення"},
    {K::bypassDesc, "Російські сайти напряму"},
    {K::selectLanguage, "ВИБІР МОВИ"},
    {K::cisSection, "СНД"},
    {K::internationalSection, "МІЖНАРОДНІ"},
};

// The common set of 17: the 16 keys from connected to developer, minus dns and killSwitch, plus
// selectLanguage, cisSection and internationalSection.
constexpr LocalizedPair kBelarusian[] = {
    {K::connected, "ПАДКЛЮЧАНА"},
    {K::disconnected, "АДКЛЮЧАНА"},
    {K::connecting, "ПАДКЛЮЧЭННЕ..."},
    {K::servers, "СЕРВЕРЫ"},
    {K::settings, "НАЛАДЫ"},
    {K::language, "Мова"},
    {K::connection, "ЗЛУЧЭННЕ"},
    {K::autoConnect, "Аўтападключэнне"},
    {K::bypassRussianSites, "Абход .RU/.РФ"},
    {K::about, "ПРА ПРАГРАМУ"},
    {K::version, "Версія"},
    {K::done, "ГОТОВА"},
    {K::general, "АГУЛЬНАЕ"},
    {K::developer, "Распрацоўшчык"},
    {K::selectLanguage, "ВЫБАР МОВЫ"},
    {K::cisSection, "СНД"},
    {K::internationalSection, "МІЖНАРОДНЫЯ"},
};

// The common 17 keys. Like every non-English table, it keeps the Cyrillic domain ".РФ" in the
// bypass text; only the English table writes ".RF".
constexpr LocalizedPair kKazakh[] = {
    {K::connected, "ҚОСЫЛДЫ"},
    {K::disconnected, "АЖЫРАТЫЛДЫ"},
    {K::connecting, "ҚОСЫЛУ..."},
    {K::servers, "СЕРВЕРЛЕР"},
    {K::settings, "БАПТАУЛАР"},
    {K::language, "Тіл"},
    {K::connection, "ҚОСЫЛЫМ"},
    {K::autoConnect, "Автоқосу"},
    {K::bypassRussianSites, ".RU/.РФ айналып өту"},
    {K::about, "ҚОСЫМША ТУРАЛЫ"},
    {K::version, "Нұсқа"},
    {K::done, "ДАЙЫН"},
    {K::general, "ЖАЛПЫ"},
    {K::developer, "Әзірлеуші"},
    {K::selectLanguage, "ТІЛДІ ТАҢДАУ"},
    {K::cisSection, "ТМД"},
    {K::internationalSection, "ХАЛЫҚАРАЛЫҚ"},
};

// Written in Latin script. The bypass text uses a plain ASCII apostrophe, while the language's
// native name in AppLanguage.cpp uses U+02BB, so the two spellings do not match byte for byte.
constexpr LocalizedPair kUzbek[] = {
    {K::connected, "ULANGAN"},
    {K::disconnected, "UZILGAN"},
    {K::connecting, "ULANMOQDA..."},
    {K::servers, "SERVERLAR"},
    {K::settings, "SOZLAMALAR"},
    {K::language, "Til"},
    {K::connection, "ULANISH"},
    {K::autoConnect, "Avto-ulanish"},
    {K::bypassRussianSites, ".RU/.РФ ni chetlab o'tish"},
    {K::about, "ILOVA HAQIDA"},
    {K::version, "Versiya"},
    {K::done, "TAYYOR"},
    {K::general, "UMUMIY"},
    {K::developer, "Dasturchi"},
    {K::selectLanguage, "TILNI TANLASH"},
    {K::cisSection, "MDH"},
    {K::internationalSection, "XALQARO"},
};

// The common 17 keys. connected and connection carry the same text here; nothing in these tables
// requires texts to be distinct between keys.
constexpr LocalizedPair kTajik[] = {
    {K::connected, "ПАЙВАСТ"},
    {K::disconnected, "ҶУДО"},
    {K::connecting, "ПАЙВАСТШАВӢ..."},
    {K::servers, "СЕРВЕРҲО"},
    {K::settings, "ТАНЗИМОТ"},
    {K::language, "Забон"},
    {K::connection, "ПАЙВАСТ"},
    {K::autoConnect, "Пайвасти худкор"},
    {K::bypassRussianSites, "Дурзании .RU/.РФ"},
    {K::about, "ДАР БОРАИ БАРНОМА"},
    {K::version, "Версия"},
    {K::done, "ТАЙЁР"},
    {K::general, "УМУМӢ"},
    {K::developer, "Таҳиягар"},
    {K::selectLanguage, "ИНТИХОБИ ЗАБОН"},
    {K::cisSection, "ИДМ"},
    {K::internationalSection, "БАЙНАЛМИЛАЛӢ"},
};

// The common 17 keys. The texts for connecting and connection differ only by the trailing three
// full stops.
constexpr LocalizedPair kKyrgyz[] = {
    {K::connected, "ТУТАШТЫ"},
    {K::disconnected, "АЖЫРАТЫЛДЫ"},
    {K::connecting, "ТУТАШУУ..."},
    {K::servers, "СЕРВЕРЛЕР"},
    {K::settings, "БАПТООЛОР"},
    {K::language, "Тил"},
    {K::connection, "ТУТАШУУ"},
    {K::autoConnect, "Авто-туташуу"},
    {K::bypassRussianSites, ".RU/.РФ айланып өтүү"},
    {K::about, "ТИРКЕМЕ ЖӨНҮНДӨ"},
    {K::version, "Нуска"},
    {K::done, "ДАЯР"},
    {K::general, "ЖАЛПЫ"},
    {K::developer, "Иштеп чыгуучу"},
    {K::selectLanguage, "ТИЛ ТАНДОО"},
    {K::cisSection, "КМШ"},
    {K::internationalSection, "ЭЛ АРАЛЫК"},
};

// Latin script with letters such as Ý and Ä, which take two bytes each in UTF-8, so a text's byte
// length here exceeds its letter count.
constexpr LocalizedPair kTurkmen[] = {
    {K::connected, "BIRIKDIRILEN"},
    {K::disconnected, "AÝRYLAN"},
    {K::connecting, "BIRIKDIRILÝÄR..."},
    {K::servers, "SERWERLER"},
    {K::settings, "SAZLAMALAR"},
    {K::language, "Dil"},
    {K::connection, "BIRIKME"},
    {K::autoConnect, "Awto-birikme"},
    {K::bypassRussianSites, ".RU/.РФ aýlanyp geç"},
    {K::about, "PROGRAMMA HAKYNDA"},
    {K::version, "Wersiýa"},
    {K::done, "TAÝÝAR"},
    {K::general, "UMUMY"},
    {K::developer, "Işläp düzüji"},
    {K::selectLanguage, "DILI SAÝLA"},
    {K::cisSection, "GDA"},
    {K::internationalSection, "HALKARA"},
};

// The common 17 keys. Capitals are written out directly, including the dotted İ in "ÜMUMİ" and
// "DİLİ SEÇ".
constexpr LocalizedPair kAzerbaijani[] = {
    {K::connected, "QOŞULUB"},
    {K::disconnected, "AYRILIB"},
    {K::connecting, "QOŞULUR..."},
    {K::servers, "SERVERLƏR"},
    {K::settings, "AYARLAR"},
    {K::language, "Dil"},
    {K::connection, "BAĞLANTI"},
    {K::autoConnect, "Avto-bağlantı"},
    {K::bypassRussianSites, ".RU/.РФ keçidi"},
    {K::about, "TƏTBİQ HAQQINDA"},
    {K::version, "Versiya"},
    {K::done, "HAZIR"},
    {K::general, "ÜMUMİ"},
    {K::developer, "Tərtibatçı"},
    {K::selectLanguage, "DİLİ SEÇ"},
    {K::cisSection, "MDB"},
    {K::internationalSection, "BEYNƏLXALQ"},
};

// The common 17 keys. It follows English's pattern of case: headings such as settings and about
// are in capital Armenian letters, while language, version, developer, autoConnect and bypass are
// not.
constexpr LocalizedPair kArmenian[] = {
    {K::connected, "ՄԻԱՑՎԱԾ"},
    {K::disconnected, "ԱՆՋԱՏՎԱԾ"},
    {K::connecting, "ՄԻԱՑՈՒՄ..."},
    {K::servers, "ՍԵՐՎԵՐՆԵՐ"},
    {K::settings, "ԿԱՐԳԱՎՈՐՈՒՄՆԵՐ"},
    {K::language, "Լեզու"},
    {K::connection, "ԿԱՊ"},
    {K::autoConnect, "Ավտոմիացում"},
    {K::bypassRussianSites, ".RU/.РФ շրջանցում"},
    {K::about, "ՀԱՎԵԼՎԱԾԻ ՄԱՍԻՆ"},
    {K::version, "Տարբերակ"},
    {K::done, "ՊԱՏՐԱՍՏ"},
    {K::general, "ԸՆԴՀԱՆՈՒՐ"},
    {K::developer, "Մշակող"},
    {K::selectLanguage, "ԼԵԶՎԻ ԸՆՏՐՈՒԹՅՈՒՆ"},
    {K::cisSection, "ԱՊՀ"},
    {K::internationalSection, "ՄԻՋԱԶԳԱՅԻՆ"},
};

// The common 17 keys, all in Georgian script. The bypass text still carries the Latin and Cyrillic
// domains unchanged.
constexpr LocalizedPair kGeorgian[] = {
    {K::connected, "დაკავშირებულია"},
    {K::disconnected, "გათიშულია"},
    {K::connecting, "დაკავშირება..."},
    {K::servers, "სერვერები"},
    {K::settings, "პარამეტრები"},
    {K::language, "ენა"},
    {K::connection, "კავშირი"},
    {K::autoConnect, "ავტო-კავშირი"},
    {K::bypassRussianSites, ".RU/.РФ გვერდის ავლა"},
    {K::about, "აპლიკაციის შესახებ"},
    {K::version, "ვერსია"},
    {K::done, "მზადაა"},
    {K::general, "ზოგადი"},
    {K::developer, "დეველოპერი"},
    {K::selectLanguage, "ენის არჩევა"},
    {K::cisSection, "დსთ"},
    {K::internationalSection, "საერთაშორისო"},
};

// Latin script with Romanian diacritics in UTF-8. Headings such as "SETĂRI" are stored already in
// capitals, like the other cased tables.
constexpr LocalizedPair kMoldovan[] = {
    {K::connected, "CONECTAT"},
    {K::disconnected, "DECONECTAT"},
    {K::connecting, "SE CONECTEAZĂ..."},
    {K::servers, "SERVERE"},
    {K::settings, "SETĂRI"},
    {K::language, "Limbă"},
    {K::connection, "CONEXIUNE"},
    {K::autoConnect, "Conectare automată"},
    {K::bypassRussianSites, "Ocolire .RU/.РФ"},
    {K::about, "DESPRE APLICAȚIE"},
    {K::version, "Versiune"},
    {K::done, "GATA"},
    {K::general, "GENERAL"},
    {K::developer, "Dezvoltator"},
    {K::selectLanguage, "SELECTARE LIMBĂ"},
    {K::cisSection, "CSI"},
    {K::internationalSection, "INTERNAȚIONALE"},
};

// The second full table with 30 keys. It is the only one that writes the domain as ".RF" in Latin
// letters rather than ".РФ".
constexpr LocalizedPair kEnglish[] = {
    {K::connected, "CONNECTED"},
    {K::disconnected, "DISCONNECTED"},
    {K::connecting, "CONNECTING..."},
    {K::servers, "SERVERS"},
    {K::settings, "SETTINGS"},
    {K::language, "Language"},
    {K::connection, "CONNECTION"},
    {K::dns, "DNS"},
    {K::autoConnect, "Auto-Connect"},
    {K::killSwitch, "Kill Switch"},
    {K::bypassRussianSites, "Bypass .RU/.RF"},
    {K::about, "ABOUT"},
    {K::version, "Version"},
    {K::done, "DONE"},
    {K::general, "GENERAL"},
    {K::developer, "Developer"},
    {K::autoConnectDesc, "Reconnect automatically"},
    {K::killSwitchDesc, "Block traffic if VPN drops"},
    {K::bypassDesc, "Russian sites go direct"},
    {K::selectLanguage, "SELECT LANGUAGE"},
    {K::cisSection, "CIS"},
    {K::internationalSection, "INTERNATIONAL"},
    {K::privacyPolicy, "Privacy Policy"},
    {K::earnTime, "EARN VPN TIME"},
    {K::earnTimeSubtitle, "Watch ads to earn VPN connection time"},
    {K::watchAds, "WATCH ADS"},
    {K::watchingAd, "WATCHING AD"},
    {K::timeEarned, "TIME EARNED!"},
    {K::dailyLimitReached, "Daily ad limit reached. Come back tomorrow!"},
    {K::freeTime, "FREE"},
};

// The common 17 keys. internationalSection has the same text as in English, but it is still listed
// so that German names every one of the 17 keys.
constexpr LocalizedPair kGerman[] = {
    {K::connected, "VERBUNDEN"},
    {K::disconnected, "GETRENNT"},
    {K::connecting, "VERBINDET..."},
    {K::servers, "SERVER"},
    {K::settings, "EINSTELLUNGEN"},
    {K::language, "Sprache"},
    {K::connection, "VERBINDUNG"},
    {K::autoConnect, "Auto-Verbindung"},
    {K::bypassRussianSites, ".RU/.РФ umgehen"},
    {K::about, "ÜBER"},
    {K::version, "Version"},
    {K::done, "FERTIG"},
    {K::general, "ALLGEMEIN"},
    {K::developer, "Entwickler"},
    {K::selectLanguage, "SPRACHE AUSWÄHLEN"},
    {K::cisSection, "GUS"},
    {K::internationalSection, "INTERNATIONAL"},
};

// The common 17 keys. Its cisSection text "CEI" is also used by the Spanish and Portuguese tables,
// each of which holds its own copy.
constexpr LocalizedPair kFrench[] = {
    {K::connected, "CONNECTÉ"},
    {K::disconnected, "DÉCONNECTÉ"},
    {K::connecting, "CONNEXION..."},
    {K::servers, "SERVEURS"},
    {K::settings, "PARAMÈTRES"},
    {K::language, "Langue"},
    {K::connection, "CONNEXION"},
    {K::autoConnect, "Connexion auto"},
    {K::bypassRussianSites, "Contourner .RU/.РФ"},
    {K::about, "À PROPOS"},
    {K::version, "Version"},
    {K::done, "TERMINÉ"},
    {K::general, "GÉNÉRAL"},
    {K::developer, "Développeur"},
    {K::selectLanguage, "CHOISIR LA LANGUE"},
    {K::cisSection, "CEI"},
    {K::internationalSection, "INTERNATIONAL"},
};

// The common 17 keys. The texts for connected, disconnected and connecting match the Portuguese
// table, but editing one array leaves the other unchanged.
constexpr LocalizedPair kSpanish[] = {
    {K::connected, "CONECTADO"},
    {K::disconnected, "DESCONECTADO"},
    {K::connecting, "CONECTANDO..."},
    {K::servers, "SERVIDORES"},
    {K::settings, "AJUSTES"},
    {K::language, "Idioma"},
    {K::connection, "CONEXIÓN"},
    {K::autoConnect, "Auto-conexión"},
    {K::bypassRussianSites, "Omitir .RU/.РФ"},
    {K::about, "ACERCA DE"},
    {K::version, "Versión"},
    {K::done, "LISTO"},
    {K::general, "GENERAL"},
    {K::developer, "Desarrollador"},
    {K::selectLanguage, "SELECCIONAR IDIOMA"},
    {K::cisSection, "CEI"},
    {K::internationalSection, "INTERNACIONAL"},
};

// The common 17 keys. Texts with several accented letters, such as "CONFIGURAÇÕES", take extra
// bytes per accented letter in UTF-8.
constexpr LocalizedPair kPortuguese[] = {
    {K::connected, "CONECTADO"},
    {K::disconnected, "DESCONECTADO"},
    {K::connecting, "CONECTANDO..."},
    {K::servers, "SERVIDORES"},
    {K::settings, "CONFIGURAÇÕES"},
    {K::language, "Idioma"},
    {K::connection, "CONEXÃO"},
    {K::autoConnect, "Conexão automática"},
    {K::bypassRussianSites, "Ignorar .RU/.РФ"},
    {K::about, "SOBRE"},
    {K::version, "Versão"},
    {K::done, "PRONTO"},
    {K::general, "GERAL"},
    {K::developer, "Desenvolvedor"},
    {K::selectLanguage, "SELECIONAR IDIOMA"},
    {K::cisSection, "CEI"},
    {K::internationalSection, "INTERNACIONAL"},
};

// The common 17 keys. connecting ends with three ASCII full stops after the Chinese text, the same
// ending every table uses.
constexpr LocalizedPair kChinese[] = {
    {K::connected, "已连接"},
    {K::disconnected, "未连接"},
    {K::connecting, "连接中..."},
    {K::servers, "服务器"},
    {K::settings, "设置"},
    {K::language, "语言"},
    {K::connection, "连接"},
    {K::autoConnect, "自动连接"},
    {K::bypassRussianSites, "绕过 .RU/.РФ"},
    {K::about, "关于"},
    {K::version, "版本"},
    {K::done, "完成"},
    {K::general, "通用"},
    {K::developer, "开发者"},
    {K::selectLanguage, "选择语言"},
    {K::cisSection, "独联体"},
    {K::internationalSection, "国际"},
};

// The common 17 keys. cisSection is the Latin "CIS" rather than a Japanese term, as in the Korean,
// Hindi and Indonesian tables.
constexpr LocalizedPair kJapanese[] = {
    {K::connected, "接続済み"},
    {K::disconnected, "未接続"},
    {K::connecting, "接続中..."},
    {K::servers, "サーバー"},
    {K::settings, "設定"},
    {K::language, "言語"},
    {K::connection, "接続"},
    {K::autoConnect, "自動接続"},
    {K::bypassRussianSites, ".RU/.РФ をバイパス"},
    {K::about, "アプリについて"},
    {K::version, "バージョン"},
    {K::done, "完了"},
    {K::general, "一般"},
    {K::developer, "開発者"},
    {K::selectLanguage, "言語を選択"},
    {K::cisSection, "CIS"},
    {K::internationalSection, "国際"},
};

// The common 17 keys. disconnected and connecting contain an ordinary space between words.
constexpr LocalizedPair kKorean[] = {
    {K::connected, "연결됨"},
    {K::disconnected, "연결 해제"},
    {K::connecting, "연결 중..."},
    {K::servers, "서버"},
    {K::settings, "설정"},
    {K::language, "언어"},
    {K::connection, "연결"},
    {K::autoConnect, "자동 연결"},
    {K::bypassRussianSites, ".RU/.РФ 우회"},
    {K::about, "정보"},
    {K::version, "버전"},
    {K::done, "완료"},
    {K::general, "일반"},
    {K::developer, "개발자"},
    {K::selectLanguage, "언어 선택"},
    {K::cisSection, "CIS"},
    {K::internationalSection, "국제"},
};

constexpr LocalizedPair kArabic[] = {
    {K::connected, "متصل"},
    {K::disconnected, "غير متصل"},
    {K::connecting, "جارٍ الاتصال..."},
    {K::servers, "الخوادم"},
    {K::settings, "الإعدادات"},
    {K::language, "اللغة"},
    {K::connection, "الاتصال"},
    {K::autoConnect, "اتصال تلقائي"},
    {K::bypassRussianSites, "تجاوز \u200E.RU/.РФ"},
    {K::about, "حول"},
    {K::version, "الإصدار"},
    {K::done, "تم"},
    {K::general, "عام"},
    {K::developer, "المطور"},
    {K::selectLanguage, "اختر اللغة"},
    {K::cisSection, "رابطة الدول"},
    {K::internationalSection, "دولي"},
};

// The common 17 keys. Like the Azerbaijani table, it writes capitals directly, with the dotted İ
// in "DEĞİL", "BİTTİ" and "DİL SEÇ".
constexpr LocalizedPair kTurkish[] = {
    {K::connected, "BAĞLI"},
    {K::disconnected, "BAĞLI DEĞİL"},
    {K::connecting, "BAĞLANIYOR..."},
    {K::servers, "SUNUCULAR"},
    {K::settings, "AYARLAR"},
    {K::language, "Dil"},
    {K::connection, "BAĞLANTI"},
    {K::autoConnect, "Otomatik bağlan"},
    {K::bypassRussianSites, ".RU/.РФ atla"},
    {K::about, "HAKKINDA"},
    {K::version, "Sürüm"},
    {K::done, "BİTTİ"},
    {K::general, "GENEL"},
    {K::developer, "Geliştirici"},
    {K::selectLanguage, "DİL SEÇ"},
    {K::cisSection, "BDT"},
    {K::internationalSection, "ULUSLARARASI"},
};

// The common 17 keys in Devanagari. cisSection stays in Latin as "CIS", and the bypass text keeps
// both domains in their original scripts.
constexpr LocalizedPair kHindi[] = {
    {K::connected, "कनेक्टेड"},
    {K::disconnected, "डिस्कनेक्टेड"},
    {K::connecting, "कनेक्ट हो रहा है..."},
    {K::servers, "सर्वर"},
    {K::settings, "सेटिंग्स"},
    {K::language, "भाषा"},
    {K::connection, "कनेक्शन"},
    {K::autoConnect, "ऑटो-कनेक्ट"},
    {K::bypassRussianSites, ".RU/.РФ बायपास"},
    {K::about, "ऐप के बारे में"},
    {K::version, "संस्करण"},
    {K::done, "पूर्ण"},
    {K::general, "सामान्य"},
    {K::developer, "डेवलपर"},
    {K::selectLanguage, "भाषा चुनें"},
    {K::cisSection, "CIS"},
    {K::internationalSection, "अंतरराष्ट्रीय"},
};

// The common 17 keys in Latin script. servers is "SERVER", the same text as in the German table.
constexpr LocalizedPair kIndonesian[] = {
    {K::connected, "TERHUBUNG"},
    {K::disconnected, "TERPUTUS"},
    {K::connecting, "MENGHUBUNGKAN..."},
    {K::servers, "SERVER"},
    {K::settings, "PENGATURAN"},
    {K::language, "Bahasa"},
    {K::connection, "KONEKSI"},
    {K::autoConnect, "Koneksi otomatis"},
    {K::bypassRussianSites, "Lewati .RU/.РФ"},
    {K::about, "TENTANG"},
    {K::version, "Versi"},
    {K::done, "SELESAI"},
    {K::general, "UMUM"},
    {K::developer, "Pengembang"},
    {K::selectLanguage, "PILIH BAHASA"},
    {K::cisSection, "CIS"},
    {K::internationalSection, "INTERNASIONAL"},
};

} // namespace

// Returns the whole array as a span, so its size is that table's entry count: 30 for russian, 19
// for ukrainian, 17 for german. There is one case per enumerator, in declaration order.
std::span<const LocalizedPair> localizedSourceList(AppLanguage language) {
    switch (language) {
    case AppLanguage::russian:
        return kRussian;
    case AppLanguage::ukrainian:
        return kUkrainian;
    case AppLanguage::belarusian:
        return kBelarusian;
    case AppLanguage::kazakh:
        return kKazakh;
    case AppLanguage::uzbek:
        return kUzbek;
    case AppLanguage::tajik:
        return kTajik;
    case AppLanguage::kyrgyz:
        return kKyrgyz;
    case AppLanguage::turkmen:
        return kTurkmen;
    case AppLanguage::azerbaijani:
        return kAzerbaijani;
    case AppLanguage::armenian:
        return kArmenian;
    case AppLanguage::georgian:
        return kGeorgian;
    case AppLanguage::moldovan:
        return kMoldovan;
    case AppLanguage::english:
        return kEnglish;
    case AppLanguage::german:
        return kGerman;
    case AppLanguage::french:
        return kFrench;
    case AppLanguage::spanish:
        return kSpanish;
    case AppLanguage::portuguese:
        return kPortuguese;
    case AppLanguage::chinese:
        return kChinese;
    case AppLanguage::japanese:
        return kJapanese;
    case AppLanguage::korean:
        return kKorean;
    case AppLanguage::arabic:
        return kArabic;
    case AppLanguage::turkish:
        return kTurkish;
    case AppLanguage::hindi:
        return kHindi;
    case AppLanguage::indonesian:
        return kIndonesian;
    }
    // Reached only for a value outside the 24 enumerators, such as one cast from an unchecked
    // integer. It yields an empty span, which means no pairs.
    return {};
}
