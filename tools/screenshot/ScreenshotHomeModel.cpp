/*
 * Holds one fixed home state for rendering. The constructor derives the connected and connecting
 * flags and a connection duration from the state, and hands the server list to a list model. The
 * getters then read the stored list through the selected index.
 */
#include "ScreenshotHomeModel.h"

#include "viewmodels/HomeViewModel.h"

// Only the Connected state gets a nonzero duration, 754 seconds; Off and Connecting show 0.
ScreenshotHomeModel::ScreenshotHomeModel(QList<ServerModel> servers, int selected, State state, double remainingTime,
                                         QObject* parent)
    : QObject(parent), m_servers(std::move(servers)), m_serverListModel(new ServerListModel(this)), m_selected(selected),
      m_isConnected(state == State::Connected), m_isConnecting(state == State::Connecting),
      m_connectionDuration(state == State::Connected ? 754 : 0), m_remainingTime(remainingTime)
{
    m_serverListModel->setServers(m_servers);
}

QVariantList ScreenshotHomeModel::servers() const
{
    QVariantList list;
    for (const ServerModel& server : m_servers)
        list.append(QVariant::fromValue(server));
    return list;
}

QVariant ScreenshotHomeModel::selectedServer() const
{
    // An out-of-range selection yields an invalid QVariant instead of a server.
    if (m_selected < 0 || m_selected >= m_servers.size())
        return {};
    return QVariant::fromValue(m_servers.at(m_selected));
}

QString ScreenshotHomeModel::formattedDuration() const
{
    return HomeViewModel::formatDuration(m_connectionDuration);
}

void ScreenshotHomeModel::selectServer(int index)
{
    // Out-of-range indexes are ignored without a signal, so m_selected stays as it was.
    if (index < 0 || index >= m_servers.size())
        return;
    m_selected = index;
    emit selectedServerChanged();
}
