#pragma once
// Sending one mail message through the user's mail server, as the
// electronic-invoice transmission needs it: SMTP over TLS from the first byte
// (SMTPS), login when a user and a password are given, the files attached in
// Base64 under their own names. The server's certificate is verified against
// the system's trusted authorities.

#include <optional>
#include <string>
#include <vector>

namespace vardo {

// True when the server accepted the message; false on any failure (no
// connection, refused login, untrusted certificate, a message refused, a
// server that stops answering within the time limits). Texts are Windows-1252.
// `html` defaults to whether the body holds "<html"; `receipt` and `ssl` to false.
// A server written as "host:port" is reached on that port instead of `port`.
bool SENDMAIL(const std::string& from, const std::string& server, const std::string& to,
              const std::string& subject, const std::string& body,
              const std::vector<std::string>& attachments, const std::string& fromName,
              const std::string& user, const std::string& password, const std::vector<std::string>& cc,
              std::optional<bool> html, const std::string& port, std::optional<bool> receipt,
              std::optional<bool> ssl);

// The time limits of a send, in seconds: reaching the server, and the whole
// transfer. Tests shorten them.
struct MailLimits {
    long connectSeconds = 30;
    long totalSeconds = 120;
    // A bundle of authorities to trust instead of the system's (a test's own); empty: the system's.
    std::string authorities;
};
MailLimits& mailLimits();

} // namespace vardo
