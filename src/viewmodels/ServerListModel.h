#pragma once

#include "models/ServerModel.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The server list as the screens show it: one row per entry, identified by the server's id. Taking a new
// list keeps every row whose id stays in place and reports only what changed (a latency result is a
// `dataChanged` of its one row), so the views never rebuild a row while it is being pressed.
class ServerListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home view model owns the server list.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        FlagRole,
        CountryNameRole,
        PingRole,
        IsAutoRole,
        // The whole ServerModel value.
        ServerRole,
    };
    Q_ENUM(Role)

    explicit ServerListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_servers.size()); }
    const QList<ServerModel>& servers() const { return m_servers; }
    // The row of the entry with this id, or -1.
    Q_INVOKABLE int indexOfId(const QString& id) const;

    // Takes `servers` as the new content. Rows of the leading entries whose ids are unchanged stay and
    // report changed values; the rest is removed and inserted.
    void setServers(const QList<ServerModel>& servers);

signals:
    void countChanged();

private:
    QList<ServerModel> m_servers;
};
