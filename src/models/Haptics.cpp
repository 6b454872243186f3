/*
 * Builds the one shared generator set and prepares six of its seven generators on construction.
 */
#include "models/Haptics.h"

Haptics& Haptics::shared()
{
    static Haptics instance;
    return instance;
}

Haptics::Haptics()
{
    m_softGen.prepare();
    m_lightGen.prepare();
    m_mediumGen.prepare();
    m_heavyGen.prepare();
    m_rigidGen.prepare();
    // The notification generator is not prepared.
    m_selectionGen.prepare();
}
