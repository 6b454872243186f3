#pragma once

#include "models/ServerModel.h"
#include "viewmodels/ServerListModel.h"

#include <QObject>
#include <QVariant>

// A home model frozen in one state, with the properties the home screen reads, so each state can be
// rendered as long as needed: the real model only passes through "connecting" for a moment.
class ScreenshotHomeModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList servers READ servers CONSTANT)
    Q_PROPERTY(ServerListModel* serverListModel READ serverListModel CONSTANT)
    Q_PROPERTY(QVariant selectedServer READ selectedServer NOTIFY selectedServerChanged)
    Q_PROPERTY(bool isConnected MEMBER m_isConnected CONSTANT)
    Q_PROPERTY(bool isConnecting MEMBER m_isConnecting CONSTANT)
    Q_PROPERTY(double connectionDuration MEMBER m_connectionDuration CONSTANT)
    Q_PROPERTY(QString formattedDuration READ formattedDuration CONSTANT)
    Q_PROPERTY(QString serverErrorMessage READ emptyText CONSTANT)
    Q_PROPERTY(QString vpnErrorMessage READ emptyText CONSTANT)
    Q_PROPERTY(double remainingTime MEMBER m_remainingTime CONSTANT)

public:
    enum class State { Off, Connecting, Connected };

    ScreenshotHomeModel(QList<ServerModel> servers, int selected, State state, double remainingTime,
                        QObject* parent = nullptr);

    QVariantList servers() const;
    ServerListModel* serverListModel() const { return m_serverListModel; }
    QVariant selectedServer() const;
    QString formattedDuration() const;
    QString emptyText() const { return {}; }

    Q_INVOKABLE void selectServer(int index);
    Q_INVOKABLE void toggleConnection() {}

signals:
    void selectedServerChanged();

private:
    QList<ServerModel> m_servers;
    ServerListModel* m_serverListModel;
    int m_selected;
    bool m_isConnected;
    bool m_isConnecting;
    double m_connectionDuration;
    double m_remainingTime;
};
