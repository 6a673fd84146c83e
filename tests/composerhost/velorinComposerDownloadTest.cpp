// Opening a composition from a URL: served by a local HTTP server in the
// test, opened (never run), the temporary file removed and never used as the
// composition's file name; failures of every kind are reported.
#include "velorinComposer.h"

#include "MessageCapture.h"
#include "jnxComposerTestDocuments.h"

#include <jnxComposerScene.h>
#include <jnxComposerSceneNodeComposite.h>

#include <QCoreApplication>
#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Answers every request with one fixed response and records the request
// heads it received.
class Server : public QTcpServer
{
public:
    // The whole reply is built once, so each request gets the same bytes. Content-Length is the
    // body's real size, so an empty body goes out as a complete reply of length 0, not as a broken
    // transfer.
    Server(int status, const QByteArray &body)
    {
        const QByteArray reason = status == 200 ? "OK" : "Not Found";
        response = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                   "\r\nContent-Type: text/xml\r\nConnection: close\r\nContent-Length: " +
                   QByteArray::number(body.size()) + "\r\n\r\n" + body;
        // Given no port, listen() takes a free one; base() reads it back, so it is usable only
        // from here on.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, &Server::answer);
    }

    QString base() const { return QString("http://127.0.0.1:%1").arg(serverPort()); }

    QList<QByteArray> heads;

private:
    void answer()
    {
        QTcpSocket *socket = nextPendingConnection();
        // A request head may arrive in pieces, which gather in the buffer until the blank line
        // that ends it. With the socket as context object, the lambda cannot run once the socket
        // is gone.
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            buffer += socket->readAll();
            const int end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // The closing blank line is cut off, but the request line keeps its own line break
            // when a header follows it; the tests match up to that break.
            heads << buffer.left(end);
            buffer.clear();
            socket->write(response);
            // disconnectFromHost() closes only after the pending bytes of the reply are written.
            socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QByteArray response;
    QByteArray buffer;
};

QByteArray composition()
{
    return docWrap(docLeaf(1, "count", "integer", {"3"}) + docLeaf(2, "rate", "real", {"0.25"})).toUtf8();
}

int rootNodes(velorinComposer &host)
{
    return host.scene()->root()->nodes().size();
}

// Sees only files whose names begin with the application's name. The list is taken before and
// after an open, so a file left behind shows as a difference.
QStringList temporaryFiles()
{
    return QDir(QDir::tempPath()).entryList(QStringList(QCoreApplication::applicationName() + "*"), QDir::Files);
}

TEST(velorinComposerDownload, OpensTheServedCompositionAndLeavesNoFile)
{
    Server server(200, composition());
    velorinComposer host;
    const QStringList before = temporaryFiles();
    // The server answers on this same thread, so it can reply only if open() processes events
    // while it waits. The blank must reach it as %20, the query and fragment not at all.
    ASSERT_TRUE(host.open(QUrl(server.base() + "/dir/my file.jnx?secret=1#top")));
    EXPECT_EQ(rootNodes(host), 2);
    EXPECT_EQ(temporaryFiles(), before);
    ASSERT_EQ(server.heads.size(), 1);
    EXPECT_TRUE(server.heads.first().startsWith("GET /dir/my%20file.jnx HTTP/1.1\r\n"))
        << server.heads.first().toStdString();
    EXPECT_FALSE(server.heads.first().contains("secret"));
    EXPECT_FALSE(server.heads.first().toLower().contains("authorization"));
    // The composition has no file: a plain save has nowhere to write.
    MessageCapture capture(1000);
    EXPECT_FALSE(host.save());
}

TEST(velorinComposerDownload, KeptCharactersAreSentAsTheyAre)
{
    Server server(200, composition());
    velorinComposer host;
    ASSERT_TRUE(host.open(QUrl(server.base() + "/a!$&'()*+,;=:@/b.jnx")));
    ASSERT_EQ(server.heads.size(), 1);
    EXPECT_TRUE(server.heads.first().startsWith("GET /a!$&'()*+,;=:@/b.jnx HTTP/1.1\r\n"))
        << server.heads.first().toStdString();
}

TEST(velorinComposerDownload, FailuresLeaveTheCompositionAlone)
{
    const struct
    {
        const char *name;
        int status;
        QByteArray body;
        QString path;
        const char *message;
        // Request heads the server must have seen; 0 means the open has to fail before anything is
        // sent.
        int requests;
    } cases[] = {
        {"empty path", 200, composition(), "", "Invalid path", 0},
        {"error status", 404, "missing", "/a.jnx", "Download failed", 1},
        {"empty body", 200, "", "/a.jnx", "Empty document", 1},
        {"credentials over plain http", 200, composition(), "user:word@", "Credentials are only sent over https", 0},
    };
    for (const auto &c : cases) {
        Server server(c.status, c.body);
        velorinComposer host;
        // Loading one node first makes damage visible: the served composition would leave 2 root
        // nodes and a cleared host 0, an untouched one keeps 1.
        ASSERT_TRUE(host.read(docWrap(docLeaf(1, "kept", "string", {"kept"}))));
        QString url = server.base() + c.path;
        if (c.path.endsWith('@'))
            url = QString("http://%1127.0.0.1:%2/a.jnx").arg(c.path).arg(server.serverPort());
        MessageCapture capture(1000);
        EXPECT_FALSE(host.open(QUrl(url))) << c.name;
        EXPECT_TRUE(capture.messages().join('|').contains(c.message))
            << c.name << ": " << capture.messages().join('|').toStdString();
        EXPECT_EQ(server.heads.size(), c.requests) << c.name;
        EXPECT_EQ(rootNodes(host), 1) << c.name;
    }
}

} // namespace
