#include "client/apps/AppVocabulary.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>

#include "core/system/UserFolders.h"
#include "core/text/Unicode.h"

namespace taluvar {

namespace {

const char32_t kQuotes[] = {U'"',      U'\'',     U'\u201C', U'\u201D', U'\u2018', U'\u2019',
                            U'\u300C', U'\u300D', U'\u300E', U'\u300F', U'\u00AB', U'\u00BB'};

const char* const kKeyPrefixes[] = {
    "il mio ", "la mia ", "i miei ", "le mie ", "the ", "my ",  "a ",   "an ",   "le ",    "la ",
    "les ",    "l'",      "l\u2019", "mon ",    "ma ",  "mes ", "el ",  "los ",  "las ",   "mi ",
    "mis ",    "il ",     "lo ",     "gli ",    "i ",   "o ",   "os ",  "as ",   "meu ",   "minha ",
    "meus ",   "minhas ", "der ",    "die ",    "das ", "den ", "dem ", "mein ", "meine ", "meinen ",
    "мой ",    "мою ",    "моё ",    "мои ",    "我的", "我嘅", "내 ",  "私の",
};

const char* const kKeySuffixes[] = {
    " app",       " application", ".app",     "-app",    " aplicación", " aplicativo", " applicazione",
    " anwendung", " приложение",  " folder",  " ordner", " dossier",    " carpeta",    " cartella",
    " pasta",     " папка",       " папку",   "应用",    "應用",        "程序",        "文件夹",
    "資料夾",     "アプリ",       "フォルダ", "앱",      "폴더",        "を",          "을",
    "를",
};

// Case-insensitive matching in these tables follows canonical equivalence, so
// a decomposed "é" finds the composed one.
std::string nfc(const std::string& s) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || n == nullptr) return s;
    icu::UnicodeString in = icu::UnicodeString::fromUTF8(s);
    icu::UnicodeString out = n->normalize(in, status);
    if (U_FAILURE(status)) return s;
    std::string result;
    out.toUTF8String(result);
    return result;
}

bool isQuote(char32_t c) {
    for (char32_t q : kQuotes) {
        if (q == c) return true;
    }
    return false;
}

bool isWhiteOrNewline(char32_t c) {
    return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0;
}
bool isSpaceOrTab(char32_t c) {
    return c == U'\t' || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

template <class Pred>
std::u32string trim(std::u32string s, Pred pred) {
    size_t b = 0, e = s.size();
    while (b < e && pred(s[b])) ++b;
    while (e > b && pred(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Removes `affix` from the front (or back) when the text starts (ends) with it
// on a character boundary and is longer than it in characters.
bool strip(std::string& s, const std::string& affix, bool front) {
    if (affix.size() >= s.size()) return false;
    bool matches = front ? s.compare(0, affix.size(), affix) == 0
                         : s.compare(s.size() - affix.size(), affix.size(), affix) == 0;
    if (!matches) return false;
    std::string rest = front ? s.substr(affix.size()) : s.substr(0, s.size() - affix.size());
    // The cut must fall between characters, not inside one.
    size_t whole = unicode::graphemeCount(s);
    size_t parts = unicode::graphemeCount(affix) + unicode::graphemeCount(rest);
    if (parts != whole || unicode::graphemeCount(affix) >= whole) return false;
    s = unicode::fromCodePoints(trim(unicode::toCodePoints(rest), isSpaceOrTab));
    return true;
}

// Trimmed, unquoted and lower-cased, before any word is stripped.
std::string bare(std::string_view name) {
    std::u32string s = trim(unicode::toCodePoints(name), isWhiteOrNewline);
    s = trim(std::move(s), isQuote);
    return nfc(unicode::lowercased(unicode::fromCodePoints(s)));
}

template <class V>
AppVocabulary::Table<V> table(std::initializer_list<std::pair<V, std::vector<const char*>>> rows) {
    AppVocabulary::Table<V> t;
    for (const auto& [value, words] : rows) {
        for (const char* w : words) t[nfc(unicode::lowercased(w))] = value;
    }
    return t;
}

std::string homeDirectory() {
    std::string home = UserFolders::home();
    return home.empty() ? "/" : home;
}

std::string inHome(const char* component) {
    std::string h = homeDirectory();
    return h == "/" ? h + component : h + "/" + component;
}

// A phrase that key() shortens (such as "mail app") is still found as stored;
// the stripped form is tried first.
template <class V>
std::optional<V> lookup(const AppVocabulary::Table<V>& t, std::string_view name) {
    if (auto it = t.find(AppVocabulary::key(name)); it != t.end()) return it->second;
    if (auto it = t.find(bare(name)); it != t.end()) return it->second;
    return std::nullopt;
}

}  // namespace

AppVocabulary::Place AppVocabulary::Place::folder(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                     c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return Place{Kind::folder, url, path};
}

AppVocabulary::Place AppVocabulary::Place::settingsPane(const std::string& paneId) {
    return Place{Kind::settingsPane, pane(paneId), paneId};
}

std::string AppVocabulary::pane(std::string_view paneId) {
    return "x-apple.systempreferences:" + std::string(paneId);
}

std::string AppVocabulary::key(std::string_view name) {
    std::string s = bare(name);
    for (;;) {
        bool stripped = false;
        for (const char* p : kKeyPrefixes) stripped = strip(s, p, true) || stripped;
        for (const char* x : kKeySuffixes) stripped = strip(s, x, false) || stripped;
        if (!stripped) return s;
    }
}

std::optional<std::string> AppVocabulary::appName(std::string_view name) {
    return lookup(appNames(), name);
}
std::optional<AppVocabulary::Generic> AppVocabulary::genericKind(std::string_view name) {
    return lookup(generic(), name);
}
std::optional<AppVocabulary::Place> AppVocabulary::place(std::string_view name) {
    return lookup(places(), name);
}

const AppVocabulary::Table<AppVocabulary::Generic>& AppVocabulary::generic() {
    static const Table<Generic> t = table<Generic>({
        {Generic::browser, {"browser",        "web browser", "internet browser", "browsers",   "浏览器",
                            "网页浏览器",     "瀏覽器",      "網頁瀏覽器",       "ブラウザ",   "ブラウザー",
                            "ウェブブラウザ", "브라우저",    "웹 브라우저",      "webbrowser", "navigateur",
                            "navigateur web", "navegador",   "navegador web",    "navigatore", "браузер",
                            "веб-браузер"}},
        {Generic::mail,
         {"email",
          "e-mail",
          "emails",
          "e-mails",
          "inbox",
          "邮件",
          "邮箱",
          "电子邮件",
          "郵件",
          "電子郵件",
          "信箱",
          "メール",
          "電子メール",
          "이메일",
          "메일",
          "courriel",
          "courriels",
          "correo",
          "correo electrónico",
          "posta",
          "posta elettronica",
          "posteingang",
          "почта",
          "электронная почта",
          "почту",
          "mail app"}},
        {Generic::settings,
         {"settings",
          "system settings",
          "system preferences",
          "preferences",
          "mac settings",
          "设置",
          "系统设置",
          "系统偏好设置",
          "偏好设置",
          "設定",
          "系統設定",
          "系統偏好設定",
          "システム設定",
          "システム環境設定",
          "설정",
          "시스템 설정",
          "시스템 환경설정",
          "환경설정",
          "einstellungen",
          "systemeinstellungen",
          "réglages",
          "réglages système",
          "préférences système",
          "paramètres",
          "configuración",
          "ajustes",
          "ajustes del sistema",
          "preferencias del sistema",
          "impostazioni",
          "impostazioni di sistema",
          "configurações",
          "ajustes do sistema",
          "preferências do sistema",
          "настройки",
          "системные настройки"}},
    });
    return t;
}

const AppVocabulary::Table<AppVocabulary::Place>& AppVocabulary::places() {
    static const Table<Place> t = table<Place>({
        {Place::folder(inHome("Downloads")),
         {"downloads", "download", "下载", "下載", "ダウンロード", "다운로드", "téléchargements", "descargas",
          "scaricati", "transferências", "загрузки", "закачки"}},
        {Place::folder(inHome("Desktop")),
         {"desktop", "桌面", "デスクトップ", "데스크탑", "데스크톱", "bureau", "escritorio", "scrivania",
          "schreibtisch", "mesa", "рабочий стол"}},
        {Place::folder(inHome("Documents")),
         {"documents", "文稿", "文档", "文檔", "書類", "도큐멘트", "문서", "documentos", "documenti",
          "dokumente", "документы"}},
        {Place::folder(inHome(".Trash")),
         {"trash", "bin", "recycle bin", "废纸篓", "垃圾桶", "回收站", "垃圾箱", "廢紙簍", "ゴミ箱", "휴지통",
          "corbeille", "papelera", "cestino", "papierkorb", "lixeira", "lixo", "корзина", "корзину"}},
        {Place::folder("/Applications"),
         {"applications", "應用程式", "アプリケーション", "응용 프로그램", "aplicaciones", "applicazioni",
          "programme", "aplicativos", "программы", "apps folder", "应用程序"}},
        {Place::folder(homeDirectory()),
         {"主目录", "個人專屬", "ホーム", "홈", "dossier personnel", "carpeta personal", "benutzerordner",
          "pasta pessoal", "home folder", "个人文件夹", "домашняя папка"}},
        {Place::settingsPane("com.apple.wifi-settings-extension"),
         {"wifi", "wi-fi", "wlan", "wireless", "无线", "无线网", "无线网络", "無線網路", "ワイファイ",
          "와이파이", "무선", "вайфай", "вай-фай"}},
        {Place::settingsPane("com.apple.BluetoothSettings"),
         {"bluetooth", "蓝牙", "藍牙", "藍芽", "ブルートゥース", "블루투스", "блютуз", "блютус"}},
        {Place::settingsPane("com.apple.Sound-Settings.extension"),
         {"sound", "sounds", "volume", "audio", "声音", "音量", "聲音", "サウンド", "사운드", "소리", "음량",
          "son", "sonido", "suono", "ton", "som", "звук", "громкость"}},
        {Place::settingsPane("com.apple.Displays-Settings.extension"),
         {"display",    "displays", "brightness",   "monitor settings", "显示器",
          "亮度",       "顯示器",   "ディスプレイ", "明るさ",           "디스플레이",
          "밝기",       "écran",    "écrans",       "luminosité",       "pantalla",
          "brillo",     "schermo",  "luminosità",   "bildschirm",       "monitore",
          "helligkeit", "tela",     "brilho",       "монитор",          "мониторы",
          "яркость"}},
        {Place::settingsPane("com.apple.Notifications-Settings.extension"),
         {"notifications", "notification settings", "通知", "通知设置", "알림", "notificaciones", "notifiche",
          "mitteilungen", "benachrichtigungen", "notificações", "уведомления"}},
        {Place::settingsPane("com.apple.Battery-Settings.extension"),
         {"battery", "电池", "電池", "バッテリー", "배터리", "batterie", "batería", "batteria", "akku",
          "bateria", "аккумулятор", "батарея"}},
        {Place::settingsPane("com.apple.Network-Settings.extension"),
         {"network", "网络", "網路", "ネットワーク", "네트워크", "réseau", "red", "rete", "netzwerk", "rede",
          "сеть"}},
        {Place::settingsPane("com.apple.Keyboard-Settings.extension"),
         {"keyboard", "键盘", "鍵盤", "キーボード", "키보드", "clavier", "teclado", "tastiera", "tastatur",
          "клавиатура"}},
        {Place::settingsPane("com.apple.Appearance-Settings.extension"),
         {"appearance",   "dark mode",   "light mode",  "外观",           "深色模式",
          "暗黑模式",     "浅色模式",    "外觀",        "深色",           "外観",
          "ダークモード", "다크 모드",   "다크모드",    "apparence",      "mode sombre",
          "apariencia",   "modo oscuro", "aspetto",     "modalità scura", "erscheinungsbild",
          "dunkelmodus",  "aparência",   "modo escuro", "оформление",     "тёмная тема",
          "темная тема"}},
    });
    return t;
}

const AppVocabulary::Table<std::string>& AppVocabulary::appNames() {
    static const Table<std::string> t = table<std::string>({
        {"Finder", {"访达", "文件", "ファインダー", "파인더"}},
        {"Photos", {"照片", "相册", "相簿", "写真", "사진", "fotos", "foto", "фото"}},
        {"Notes", {"备忘录", "记事本", "備忘錄", "メモ", "메모", "notizen", "notas", "note", "заметки"}},
        {"Calendar",
         {"日历", "行事曆", "カレンダー", "캘린더", "달력", "kalender", "calendario", "calendrier",
          "calendário", "календарь"}},
        {"Messages",
         {"信息", "短信", "訊息", "メッセージ", "메시지", "nachrichten", "mensajes", "messaggi", "mensagens",
          "сообщения"}},
        {"Music", {"音乐", "音樂", "ミュージック", "음악", "musik", "música", "musique", "musica", "музыка"}},
        {"Maps", {"地图", "地圖", "マップ", "지도", "karten", "mapas", "plans", "mappe", "карты"}},
        {"Calculator",
         {"计算器", "計算機", "계산기", "rechner", "calculadora", "calculette", "calculatrice",
          "calcolatrice", "калькулятор"}},
        {"Terminal", {"终端", "終端機", "ターミナル", "터미널", "терминал"}},
        {"Reminders",
         {"提醒事项", "提醒事項", "リマインダー", "미리 알림", "erinnerungen", "recordatorios", "rappels",
          "promemoria", "lembretes", "напоминания"}},
        {"Contacts",
         {"通讯录", "联系人", "聯絡人", "連絡先", "연락처", "kontakte", "contactos", "contatti", "contatos",
          "контакты"}},
        {"Preview",
         {"预览", "預覽程式", "プレビュー", "미리보기", "vorschau", "vista previa", "aperçu", "anteprima",
          "pré-visualização", "просмотр"}},
        {"Clock", {"时钟", "時鐘", "時計", "시계", "uhr", "reloj", "horloge", "orologio", "relógio", "часы"}},
        {"Weather", {"天气", "天氣", "天気", "날씨", "wetter", "tiempo", "météo", "meteo", "погода"}},
        {"Podcasts", {"播客", "ポッドキャスト", "팟캐스트", "подкасты"}},
        {"App Store", {"应用商店", "應用程式商店", "アップストア", "앱 스토어", "앱스토어"}},
        {"Activity Monitor",
         {"活动监视器", "活動監視器", "アクティビティモニタ", "활성 상태 보기", "aktivitätsanzeige",
          "monitor de actividad", "moniteur d\u2019activité", "moniteur d'activité", "monitoraggio attività",
          "monitor de atividade", "мониторинг системы", "task manager"}},
        {"Screenshot",
         {"截屏", "截圖", "スクリーンショット", "스크린샷", "bildschirmfoto", "captura de pantalla",
          "capture d\u2019écran", "istantanea schermo", "снимок экрана"}},
        {"TextEdit", {"文本编辑", "文字編輯", "テキストエディット", "텍스트 편집기"}},
        {"Keychain Access", {"钥匙串", "钥匙串访问", "鑰匙圈存取", "キーチェーンアクセス", "키체인 접근"}},
        {"Dictionary",
         {"词典", "字典", "辭典", "辞書", "사전", "wörterbuch", "diccionario", "dictionnaire", "dizionario",
          "dicionário", "словарь"}},
        {"FaceTime", {"facetime通话", "フェイスタイム", "페이스타임"}},
        {"Safari", {"苹果浏览器", "サファリ", "사파리", "сафари"}},
        {"Google Chrome", {"chrome", "谷歌浏览器", "谷歌瀏覽器", "クローム", "크롬", "хром", "гугл хром"}},
        {"Microsoft Edge", {"edge", "微软浏览器"}},
        {"Firefox", {"火狐", "火狐浏览器", "ファイアフォックス", "파이어폭스", "файрфокс"}},
        {"Visual Studio Code", {"vscode", "vs code", "vs-code"}},
        {"Microsoft PowerPoint", {"powerpoint", "ppt"}},
        {"WeChat", {"微信", "ウィーチャット", "위챗"}},
        {"WeCom", {"企业微信", "企業微信"}},
        {"Lark", {"飞书", "飛書"}},
        {"DingTalk", {"钉钉", "釘釘"}},
        {"QQ", {"qq"}},
        {"NeteaseMusic", {"网易云音乐", "网易云"}},
    });
    return t;
}

}  // namespace taluvar
