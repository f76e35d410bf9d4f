/*
 * Hands a player's state and time changes to its delegate, with the player as sender; without a
 * delegate they are dropped.
 */
#include "Lumivast_Streaming/vlc/Player.h"

namespace lumivast::vlc {

void Player::notifyStateChanged()
{
    if (m_delegate)
        m_delegate->mediaPlayerStateChanged(PlayerNotification{playerStateChangedNotification, this});
}

void Player::notifyTimeChanged()
{
    if (m_delegate)
        m_delegate->mediaPlayerTimeChanged(PlayerNotification{playerTimeChangedNotification, this});
}

} // namespace lumivast::vlc
