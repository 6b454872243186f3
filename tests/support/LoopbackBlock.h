#pragma once

#include <QHostAddress>
#include <QRandomGenerator>

// Loopback addresses of one test file: 127.<file>.<block>.<n>. The file octet keeps test files apart;
// the block is random, so the same test running at the same time in another build tree rarely meets
// this one, and next() moves on when it does (an address already bound).
class LoopbackBlock {
public:
    explicit LoopbackBlock(quint8 fileOctet) : m_file(fileOctet) { next(); }
    void next() { m_block = quint8(QRandomGenerator::global()->bounded(1, 255)); }
    QHostAddress host(quint8 n) const {
        return QHostAddress((127u << 24) | (quint32(m_file) << 16) | (quint32(m_block) << 8) | n);
    }
    QString hostText(quint8 n) const { return host(n).toString(); }

private:
    quint8 m_file;
    quint8 m_block = 0;
};
