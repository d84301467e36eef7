#pragma once
// A real SMTPS server on 127.0.0.1 for the mail tests: smtps_server.py over
// python3-aiosmtpd, in a process of its own, with a certificate authority of
// its own made at start. It keeps every message it accepts in its folder.

#include <string>

namespace vardo::test {

class MailServer {
public:
    // A server that logs in `user` with `password`; a silent one accepts
    // connections and never answers.
    MailServer(const std::string& folder, const std::string& user, const std::string& password,
               bool silent = false);
    ~MailServer();
    MailServer(const MailServer&) = delete;
    MailServer& operator=(const MailServer&) = delete;

    int port() const { return port_; }
    // The authority that signed the server's certificate.
    std::string authority() const { return folder_ + "/ca.pem"; }
    // Message n (from 1) as received, its envelope (sender, then recipients,
    // one a line), and its attachment of that name decoded; "" when missing.
    std::string message(int n) const;
    std::string envelope(int n) const;
    std::string attachment(int n, const std::string& name) const;

private:
    std::string folder_;
    int pid_ = -1;
    int port_ = 0;
};

} // namespace vardo::test
