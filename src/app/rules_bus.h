// The automatic profiles' rules on the session bus (/org/kestrelix/Kestrelix/rules),
// for scripts and kestrelixctl: listed, added and removed as the rules window
// does it. A refusal is a D-Bus error and changes nothing.
#pragma once

#include "app/auto_profiles.h"
#include "app/bus_names.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>

namespace kx::api {

class RulesObject : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kestrelix.Kestrelix.Rules")

public:
    RulesObject(AutoProfiles& rules, QDBusConnection bus);
    ~RulesObject() override;
    bool IsPublished() const { return m_published; }

public slots:
    // The rules in order: programs, with how each is matched, its device and profile.
    Q_SCRIPTABLE QStringList List(QStringList& matches, QStringList& devices,
                                  QList<int>& productIds, QStringList& profiles);
    // match: "program" or "class"; productId 0: any device of the family.
    Q_SCRIPTABLE void Add(const QString& program, const QString& match, const QString& device,
                          int productId, const QString& profile);
    Q_SCRIPTABLE void Remove(int index);

private:
    void Refuse(const QString& error, const QString& message);

    AutoProfiles& m_rules;
    QDBusConnection m_bus;
    bool m_published = false;
};

} // namespace kx::api
