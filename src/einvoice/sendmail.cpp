/*
 * Sends one mail message through libcurl's SMTP support. SENDMAIL picks the HTML mode, shows a
 * progress message, builds the From header and the recipient list (the To address first, then each
 * Cc), and hands them to send. send sets up the easy handle, the envelope, the headers and a MIME
 * body of one text part plus one Base64 part per attachment, then perform drives the transfer
 * through a multi handle so the windows keep repainting. Each libcurl object is held by a
 * unique_ptr whose deleter is the matching libcurl free call, so every early return releases what
 * was made so far.
 */
#include "einvoice/sendmail.h"

#include "common/format.h"
#include "common/paths.h"
#include "common/messages.h"
#include "common/run_state.h"
#include "common/ui.h"
#include "platform/cp1252.h"
#include "platform/os.h"

#include <curl/curl.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <random>

namespace vardo {

namespace {

// Turns a libcurl free function into a unique_ptr deleter. It accepts only functions returning
// void, which is why the multi handle's cleanup, returning a CURLMcode, goes through a
// capture-less lambda.
template <class T, void (*Free)(T*)> struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Easy = std::unique_ptr<CURL, Deleter<CURL, curl_easy_cleanup>>;
using Multi = std::unique_ptr<CURLM, Deleter<CURLM, [](CURLM* m) { curl_multi_cleanup(m); }>>;
using Mime = std::unique_ptr<curl_mime, Deleter<curl_mime, curl_mime_free>>;
using Headers = std::unique_ptr<curl_slist, Deleter<curl_slist, curl_slist_free_all>>;

void append(Headers& list, const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown) {
        // Once the list has entries, curl_slist_append returns the same head pointer, so it is
        // released before reset; resetting with the very pointer still held would free the live
        // list. On a failed append (null) the list stays as it was and the line is dropped.
        list.release();
        list.reset(grown);
    }
}

// True only when every byte is printable ASCII: a byte from 0x80 up, or a control byte such as a
// tab, sends the text through the encoded form.
bool ascii(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80 || c < 0x20) return false;
    return true;
}

// A header text as RFC 2047 asks when it is not plain ASCII.
std::string headerText(const std::string& cpText) {
    if (ascii(cpText)) return cpText;
    static const char* const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::string utf8 = cp1252ToUtf8(cpText);
    std::string b64;
    // Base64 of the UTF-8 bytes, three bytes to four characters, with "=" padding the last group.
    // For "é" (0xE9 in Windows-1252, C3 A9 in UTF-8) the two bytes give "w6k=", so the header text
    // becomes "=?UTF-8?B?w6k=?=".
    for (size_t i = 0; i < utf8.size(); i += 3) {
        uint32_t chunk = static_cast<unsigned char>(utf8[i]) << 16;
        if (i + 1 < utf8.size()) chunk |= static_cast<unsigned char>(utf8[i + 1]) << 8;
        if (i + 2 < utf8.size()) chunk |= static_cast<unsigned char>(utf8[i + 2]);
        b64 += alphabet[(chunk >> 18) & 63];
        b64 += alphabet[(chunk >> 12) & 63];
        b64 += i + 1 < utf8.size() ? alphabet[(chunk >> 6) & 63] : '=';
        b64 += i + 2 < utf8.size() ? alphabet[chunk & 63] : '=';
    }
    return "=?UTF-8?B?" + b64 + "?=";
}

std::string rfc5322Date() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &utc);
    return text;
}

// A random 64-bit value and the current seconds, both in hex, at the domain after the last "@" of
// the sender; a sender without "@" gets the domain vardo.invalid.
std::string messageId(const std::string& from) {
    std::random_device device;
    std::mt19937_64 random(device() ^ static_cast<uint64_t>(std::time(nullptr)));
    char id[64];
    std::snprintf(id, sizeof id, "%016llx.%08llx", static_cast<unsigned long long>(random()),
                  static_cast<unsigned long long>(std::time(nullptr)));
    size_t at = from.rfind('@');
    std::string domain = at == std::string::npos ? "vardo.invalid" : from.substr(at + 1);
    return "<" + std::string(id) + "@" + domain + ">";
}


// Runs the transfer, letting the windows repaint meanwhile.
CURLcode perform(CURL* easy) {
    Multi multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), easy) != CURLM_OK) return CURLE_FAILED_INIT;
    int running = 1;
    while (running) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) break;
        // Waits at most 50 ms for socket activity, so pumpEvents runs at least that often while
        // the server is slow.
        if (running) curl_multi_poll(multi.get(), nullptr, 0, 50, nullptr);
        ui().pumpEvents();
    }
    // Stays CURLE_SEND_ERROR when no finished-transfer message is found, as after
    // curl_multi_perform fails and the loop breaks.
    CURLcode result = CURLE_SEND_ERROR;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &left))
        if (message->msg == CURLMSG_DONE) result = message->data.result;
    // The easy handle is detached before the Multi destructor cleans up the multi handle; the
    // caller still owns and frees it.
    curl_multi_remove_handle(multi.get(), easy);
    return result;
}

bool send(const std::string& from, const std::string& server, const std::vector<std::string>& recipients,
          const std::string& headerFrom, const std::string& to, const std::string& cc,
          const std::string& subject, const std::string& body, bool html,
          const std::vector<std::string>& attachments, const std::string& user, const std::string& password,
          const std::string& port, bool receipt, bool ssl) {
    // Global libcurl setup happens once, on the first send; if it failed, this and every later
    // send returns false.
    static const bool started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!started) return false;
    Easy easy(curl_easy_init());
    if (!easy) return false;
    CURL* e = easy.get();
    const bool login = !user.empty() && !password.empty();
    // Without a login there is no TLS either, as the mail settings always had it.
    const bool tls = login && ssl;
    std::string url = std::string(tls ? "smtps://" : "smtp://") + cp1252ToUtf8(server);
    const bool ownPort = server.find(':') != std::string::npos;
    if (!port.empty() && !ownPort) url += ":" + std::to_string(std::atol(port.c_str()));
    const MailLimits& limits = mailLimits();
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
    curl_easy_setopt(e, CURLOPT_TIMEOUT, limits.totalSeconds);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    if (!limits.authorities.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, limits.authorities.c_str());
    const std::string utf8User = cp1252ToUtf8(user), utf8Password = cp1252ToUtf8(password);
    if (login) {
        curl_easy_setopt(e, CURLOPT_USERNAME, utf8User.c_str());
        curl_easy_setopt(e, CURLOPT_PASSWORD, utf8Password.c_str());
    }
    const std::string mailFrom = "<" + from + ">";
    curl_easy_setopt(e, CURLOPT_MAIL_FROM, mailFrom.c_str());
    Headers rcpt;
    // The envelope recipients, each in angle brackets; this list, not the To or Cc header, decides
    // where the server delivers.
    for (const auto& r : recipients) append(rcpt, "<" + r + ">");
    curl_easy_setopt(e, CURLOPT_MAIL_RCPT, rcpt.get());

    Headers headers;
    append(headers, "Date: " + rfc5322Date());
    append(headers, "Message-ID: " + messageId(from));
    append(headers, "From: " + headerFrom);
    append(headers, "To: " + to);
    if (!cc.empty()) append(headers, "Cc: " + cc);
    append(headers, "Subject: " + headerText(subject));
    append(headers, "MIME-Version: 1.0");
    if (receipt) append(headers, "Disposition-Notification-To: " + headerFrom);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());

    Mime mime(curl_mime_init(e));
    curl_mimepart* text = curl_mime_addpart(mime.get());
    const std::string utf8Body = cp1252ToUtf8(body);
    curl_mime_data(text, utf8Body.c_str(), utf8Body.size());
    curl_mime_type(text, html ? "text/html; charset=UTF-8" : "text/plain; charset=UTF-8");
    for (const auto& path : attachments) {
        curl_mimepart* part = curl_mime_addpart(mime.get());
        std::string content;
        // One attachment that cannot be read stops the whole send with false before any connection
        // is made.
        if (os::readFile(path, content) != os::Ok) return false;
        curl_mime_data(part, content.data(), content.size());
        curl_mime_filename(part, cp1252ToUtf8(fileNameOf(path)).c_str());
        curl_mime_type(part, "application/octet-stream");
        curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(e, CURLOPT_MIMEPOST, mime.get());
    curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
    return perform(e) == CURLE_OK;
}

std::string joined(const std::vector<std::string>& list, const char* separator) {
    std::string out;
    for (const auto& item : list) out += (out.empty() ? "" : separator) + item;
    return out;
}

} // namespace

// The limits live in the shared run state, so a change made there applies to every later send.
MailLimits& mailLimits() { return runState().part<MailLimits>(); }

bool SENDMAIL(const std::string& from, const std::string& server, const std::string& to,
              const std::string& subject, const std::string& body,
              const std::vector<std::string>& attachments, const std::string& fromName,
              const std::string& user, const std::string& password, const std::vector<std::string>& cc,
              std::optional<bool> html, const std::string& port, std::optional<bool> receipt,
              std::optional<bool> ssl) {
    const bool asHtml = html.value_or(upper(body).find("<HTML") != std::string::npos);
    // The progress message is shown and removed only when no other message is already up, leaving
    // an existing one in place.
    const bool showed = !CURMSG();
    if (showed) POPMSG("Invio email in corso...");
    // The display name is quoted, then encoded as a whole when not ASCII: fromName "Studio" gives
    // "\"Studio\" <sender>"; an empty name gives the bare address.
    const std::string headerFrom = fromName.empty() ? from : headerText("\"" + fromName + "\"") + " <" + from + ">";
    std::vector<std::string> recipients{to};
    recipients.insert(recipients.end(), cc.begin(), cc.end());
    const bool sent = send(from, server, recipients, headerFrom, to, joined(cc, ", "), subject, body, asHtml,
                           attachments, user, password, port, receipt.value_or(false), ssl.value_or(false));
    if (showed) POPMSG();
    return sent;
}

} // namespace vardo
