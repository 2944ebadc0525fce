// Background changes chosen in the skin window, delivered to whoever
// registered (the main window). Receivers are called in registration order.
#pragma once

#include <QString>
#include <functional>
#include <map>

namespace kx {

struct SkinChangedParam {
    bool colourFlag = false; // true: a plain colour; false: an image
    quint32 colour = 0;      // ARGB
    QString image;           // skin-relative, or a full path
};

class SkinObserver {
public:
    using Receiver = std::function<int(const SkinChangedParam&)>;

    // The number the receiver is kept under (0, 1, 2 ...).
    int Register(Receiver receiver) {
        m_receivers.emplace(m_next, std::move(receiver));
        return m_next++;
    }
    void Remove(int number) { m_receivers.erase(number); }
    int Publish(const SkinChangedParam& param) const {
        for (const auto& [number, receiver] : m_receivers)
            receiver(param);
        return 0;
    }

private:
    std::map<int, Receiver> m_receivers;
    int m_next = 0;
};

} // namespace kx
