#!/usr/bin/python3
"""A real SMTPS server on 127.0.0.1 for the mail tests.

smtps_server.py FOLDER USER PASSWORD [silent]

Makes a certificate authority and a server certificate for 127.0.0.1 in
FOLDER (ca.pem is what the client must trust), listens with implicit TLS on
a free port and writes it to FOLDER/port. Every message accepted is saved as
FOLDER/message-N.eml with its envelope in FOLDER/message-N.envelope (sender,
then one recipient a line), and each attachment decoded as FOLDER/N-<name>.
With "silent" it accepts connections and never says a word.
Runs until killed, or until the test that started it is gone.
"""
import asyncio
import email
import email.policy
import os
import socket
import ssl
import subprocess
import sys
import time

folder, user, password = sys.argv[1], sys.argv[2], sys.argv[3]
silent = len(sys.argv) > 4 and sys.argv[4] == "silent"


def run(*args):
    subprocess.run(args, check=True, capture_output=True)


def make_certificates():
    ca_key, ca = os.path.join(folder, "ca-key.pem"), os.path.join(folder, "ca.pem")
    key, csr, cert = (os.path.join(folder, n) for n in ("key.pem", "server.csr", "cert.pem"))
    ext = os.path.join(folder, "ext.cnf")
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out", ca,
        "-days", "2", "-subj", "/CN=Vardo test authority")
    run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr,
        "-subj", "/CN=127.0.0.1")
    with open(ext, "w") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n")
    run("openssl", "x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial",
        "-out", cert, "-days", "2", "-extfile", ext)
    return cert, key


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def announce(port):
    tmp = os.path.join(folder, "port.tmp")
    with open(tmp, "w") as f:
        f.write(str(port))
    os.rename(tmp, os.path.join(folder, "port"))


class Saver:
    count = 0

    async def handle_DATA(self, server, session, envelope):
        Saver.count += 1
        n = Saver.count
        with open(os.path.join(folder, f"message-{n}.eml"), "wb") as f:
            f.write(envelope.original_content)
        with open(os.path.join(folder, f"message-{n}.envelope"), "w") as f:
            f.write("\n".join([envelope.mail_from] + list(envelope.rcpt_tos)) + "\n")
        message = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        for part in message.iter_attachments():
            with open(os.path.join(folder, f"{n}-{part.get_filename()}"), "wb") as f:
                f.write(part.get_payload(decode=True))
        return "250 OK"


def check(server, session, envelope, mechanism, auth_data):
    from aiosmtpd.smtp import AuthResult, LoginPassword
    ok = isinstance(auth_data, LoginPassword) and \
        auth_data.login == user.encode() and auth_data.password == password.encode()
    return AuthResult(success=ok, handled=False)


async def say_nothing(reader, writer):
    await asyncio.sleep(3600)


def wait_for_parent(parent):
    while os.getppid() == parent:
        time.sleep(0.5)
    os._exit(0)


def main():
    parent = os.getppid()
    cert, key = make_certificates()
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
    port = free_port()
    if silent:
        loop = asyncio.new_event_loop()
        loop.run_until_complete(asyncio.start_server(say_nothing, "127.0.0.1", port, ssl=context))
        announce(port)
        loop.run_in_executor(None, wait_for_parent, parent)
        loop.run_forever()
    from aiosmtpd.controller import Controller
    controller = Controller(Saver(), hostname="127.0.0.1", port=port, ssl_context=context,
                            authenticator=check, auth_required=True, auth_require_tls=False)
    controller.start()
    announce(port)
    wait_for_parent(parent)


main()
