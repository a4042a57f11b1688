#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// An HTTP server on 127.0.0.1 in the test's own thread that gives canned answers
// in turn, for what no real server does on demand: a truncated sync answer, a
// given status, a connection broken off or never answered. It runs while the
// client waits for its answer in a local event loop.
class CannedHttpServer : public QObject
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    CannedHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
    }

    QUrl url(const QString& path = QStringLiteral("/")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    // The next request is answered so.
    void answer(int status, const QByteArray& body = {},
                const QByteArray& headers = "Content-Type: text/xml\r\n")
    {
        m_answers << ("HTTP/1.1 " + QByteArray::number(status) + " Canned\r\n" + headers +
                      "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }
    // The next request's connection is closed without an answer.
    void hangUp() { m_answers << QByteArray("close"); }
    // The next request is never answered.
    void stayMute() { m_answers << QByteArray("mute"); }

    const QList<Request>& requests() const { return m_requests; }

private:
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            Request request;
            const QList<QByteArray> lines = buffer.left(end).split('\n');
            const QList<QByteArray> first = lines.first().trimmed().split(' ');
            request.method = first.value(0);
            request.path = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines.at(i).indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                           lines.at(i).mid(colon + 1).trimmed());
            }
            const qsizetype length = request.headers.value("content-length").toLongLong();
            if (buffer.size() < end + 4 + length)
                return;
            request.body = buffer.mid(end + 4, length);
            buffer.remove(0, end + 4 + length);
            m_requests << request;
            const QByteArray answer = m_answers.isEmpty() ? QByteArray("HTTP/1.1 500 No answer left\r\n"
                                                                       "Content-Length: 0\r\n\r\n")
                                                          : m_answers.takeFirst();
            if (answer == "mute")
                return;
            if (answer == "close") {
                socket->abort();
                return;
            }
            socket->write(answer);
        }
    }

    QTcpServer m_server;
    QList<QByteArray> m_answers;
    QList<Request> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
