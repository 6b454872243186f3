/*
 * Keeps the rows views see in step with the server list. rowCount, data and roleNames expose each
 * held ServerModel by role. setServers compares a new list with the held one: leading rows whose
 * ids match stay in place and emit dataChanged only when their value differs, while everything
 * after the first id mismatch is removed and inserted anew.
 */
#include "viewmodels/ServerListModel.h"

ServerListModel::ServerListModel(QObject* parent) : QAbstractListModel(parent) {}

int ServerListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list has no child rows, so any valid parent gets zero.
    return parent.isValid() ? 0 : int(m_servers.size());
}

QVariant ServerListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ServerModel& server = m_servers.at(index.row());
    switch (role) {
    case IdRole: return server.idString();
    case FlagRole: return server.flag();
    case CountryNameRole:
    // The display role shows the country name, the same value as CountryNameRole.
    case Qt::DisplayRole: return server.countryName();
    case PingRole: return server.ping();
    case IsAutoRole: return server.isAuto();
    case ServerRole: return QVariant::fromValue(server);
    default: return {};
    }
}

QHash<int, QByteArray> ServerListModel::roleNames() const
{
    return {{IdRole, "serverId"}, {FlagRole, "flag"},     {CountryNameRole, "countryName"},
            {PingRole, "ping"},   {IsAutoRole, "isAuto"}, {ServerRole, "server"}};
}

int ServerListModel::indexOfId(const QString& id) const
{
    for (qsizetype i = 0; i < m_servers.size(); ++i)
        if (m_servers.at(i).idString() == id)
            return int(i);
    return -1;
}

void ServerListModel::setServers(const QList<ServerModel>& servers)
{
    const qsizetype oldCount = m_servers.size();
    qsizetype kept = 0;
    // Only a matching prefix is kept: old ids [A,B,C] and new [A,C] give kept = 1, so B and C are
    // removed and C is inserted at row 1.
    while (kept < oldCount && kept < servers.size() && m_servers.at(kept).id() == servers.at(kept).id())
        ++kept;

    for (qsizetype row = 0; row < kept; ++row) {
        // Same id here; the value equality covers name, relay, ping and the Auto flag.
        const bool unchanged = m_servers.at(row) == servers.at(row);
        m_servers[row] = servers.at(row);
        if (unchanged)
            continue;
        const QModelIndex changed = index(int(row));
        emit dataChanged(changed, changed);
    }
    if (kept < oldCount) {
        beginRemoveRows({}, int(kept), int(oldCount - 1));
        m_servers.resize(kept);
        endRemoveRows();
    }
    if (kept < servers.size()) {
        beginInsertRows({}, int(kept), int(servers.size() - 1));
        m_servers.append(servers.mid(kept));
        endInsertRows();
    }
    // Two rows removed and two inserted leave the count unchanged, so no countChanged is emitted.
    if (m_servers.size() != oldCount)
        emit countChanged();
}
