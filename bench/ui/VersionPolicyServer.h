#pragma once

#include <QSslServer>
#include <QTemporaryDir>

// The maker's web server for the update gate, on loopback: every request gets a version policy that
// requires a newer version, over HTTPS with the test certificate. It writes a deployment naming it (the
// demo deployment otherwise) and points BRASKVPN_DEPLOYMENT there, so an update checker made afterwards
// asks it.
class VersionPolicyServer : public QObject {
public:
    VersionPolicyServer();
    // Empty when the server is up and the deployment written.
    QString error() const { return m_error; }

private:
    void answer(QTcpSocket* socket);

    QSslServer m_server;
    QTemporaryDir m_dir;
    QString m_error;
};
