/*
 * Builds a complete plugin instance without a host, then joins an editor to it and tears both
 * down. Control runs in one order: open() registers the element classes, loads the shared
 * definitions and grows the plugin tree under audioRoot, openEditor() hangs a second tree on that
 * one, and close() destroys them in reverse. The three root pointers own their trees, while the
 * other pointers look into them and are good only until close(). An error return leaves whatever
 * was built so far in the fields, where close() finds it.
 */
#pragma once

// An instance built from the "plugin" template of the interface definitions
// with one editor joined to it, as the host wrapper makes them, for the
// allocation test and the benchmark (no test framework): the real base, the
// real client, a host parameter to automate.

#include "Audio/CAudioElementClassTable.h"
#include "Audio/CAudioExtParam.h"
#include "Audio/CAudioExtParamList.h"
#include "Audio/CAudioInterfaceBase.h"
#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamDef.h"
#include "Core/CApplication.h"
#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CElementClassTable.h"
#include "Core/CError.h"
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"
#include "Core/CResourceMap.h"
#include "Core/ResourceDirectory.h"
#include "Other/COtherElementClassTable.h"
#include "Other/CParamInterfaceClientConnectorUni.h"
#include "UI/CWindowClass.h"

#include "Tests/Support/Instance/CFixedDataProvider.h"

#include <string>

namespace zyn::test {

class CAudioInterfaceInstance
{
public:
    ~CAudioInterfaceInstance() { close(); }

    // The shared tree, the instance with every parameter described, and the
    // data provider handed over.
    ZYN_MUST_CHECK CError* open()
    {
        // Both are only outputs of the lookups below; what matters is whether the lookup succeeds.
        CObject::Factory factory;
        CClassInfo* info;
        // One class name stands for its whole table: if it is already known, the table was
        // registered earlier in this process, for example by a previous instance, and is skipped.
        if (!CObject::findCreator("core:object", factory, info))
            if (CError* e = CElementClassTable::registerAll())
                return e;
        if (!CObject::findCreator("other:param-interface-base-connector-uni", factory, info))
            if (CError* e = COtherElementClassTable::registerAll())
                return e;
        if (!CObject::findCreator("audio:interface-base", factory, info))
            if (CError* e = CAudioElementClassTable::registerAll())
                return e;
        if (CError* e = CResourceMap::fill(g_resourceDirectory))
            return e;
        if (CError* e = CWindowClass::instance().init(CString("zyn interface instance ")))
            return e;
        shared = new CObject();
        shared->initBase();
        // Installed before the definitions load and before the plugin is created from them;
        // close() clears it again.
        CObject::setSharedObject(shared);
        if (CError* e = shared->loadDefinition("InterfaceDefs.xml", false))
            return e;
        if (CError* e = CApplication::initRootObject(audioRoot, ""))
            return e;
        CObject* plugin = nullptr;
        if (CError* e = audioRoot->createChild(plugin, "plugin", "plugin", true, nullptr, nullptr))
            return e;
        // dynamic_cast passes null through, so the single check below catches a missing child as
        // well as one of the wrong type.
        collector = dynamic_cast<CAudioParamCollector*>(plugin->findChild("param-collector"));
        base = dynamic_cast<CAudioInterfaceBase*>(plugin->findChild("interface-base"));
        auto* list = dynamic_cast<CAudioExtParamList*>(plugin->findChild("ext-param-list"));
        if (!collector || !base || !list)
            return CError::add(nullptr, ZYN_HERE, CString(), "Instance incomplete.");
        for (const char* name : {"bypass-enable", "preset-name", "instance-name", "modBrisalBSQ.gains",
                                 "modOutGain.gain", "io-params.group-names", "io-params.ms-pairs",
                                 "io-params.sidechain", "io-params.sidechain-mute", "io-params.export-slots",
                                 "io-params.export-colors"}) {
            // The same suffix addresses both trees: "bypass-enable" reads the definition
            // "audio.modMain.bypass-enable" and describes the parameter
            // "plugin.modMain.bypass-enable".
            const std::string defName = std::string("audio.modMain.") + name;
            auto* def = dynamic_cast<CAudioParamDef*>(shared->findObject(defName.c_str()));
            if (!def)
                return CError::add(nullptr, ZYN_HERE, CString(), "No definition.");
            CAudioParam* p = collector->getParam((std::string("plugin.modMain.") + name).c_str());
            p->setInfo(def->info(), nullptr, CAudioParamChangeContext());
        }
        // Runs after the loop so that the parameters already carry their info when the registries
        // take them.
        collector->assignParamsToRegistries();
        band = list->entry(1);
        // The base gets the address of a member, so this object must stay in place while the
        // instance is open.
        base->setDataProvider(&provider);
        return nullptr;
    }

    // An editor on the calling thread: its root with the pointer to the
    // audio root, "ui", the connector and the client.
    ZYN_MUST_CHECK CError* openEditor()
    {
        editorRoot = new CObject();
        editorRoot->initBase();
        editorRoot->setNotifyServer(new CNotifyServer());
        // Passes the address of the audioRoot field, not the tree it points to, so the editor must
        // go before that field is cleared.
        if (CError* e = editorRoot->setAttrPtr("BaseConnectorRootPtr", &audioRoot))
            return e;
        CObject* ui = nullptr;
        if (CError* e = editorRoot->addChild(ui, "ui:ui-event-bridge", "ui", false))
            return e;
        CAttrMap connectorAttrs;
        connectorAttrs.setText("base-connector", "plugin.interface-base-connector");
        if (CError* e = ui->createChild(connector, "other:param-interface-client-connector-uni",
                                        "interface-client-connector", false, nullptr, &connectorAttrs))
            return e;
        CAttrMap clientAttrs;
        // Refers to the connector by the name it was given just above, so the connector has to be
        // created first.
        clientAttrs.setText("client-connector", "^interface-client-connector");
        return ui->createChild(client, "audio:interface-client", "interface-client", false, nullptr, &clientAttrs);
    }

    // The null checks and resets make a second call, or one after a failed open(), do nothing for
    // trees that are not there. The editor goes first because it refers to the audio root, and the
    // shared tree last because the others were built on it.
    void close()
    {
        if (editorRoot)
            CObject::destroyTree(editorRoot);
        editorRoot = nullptr;
        if (audioRoot)
            CObject::destroyTree(audioRoot);
        audioRoot = nullptr;
        if (shared) {
            // Unregistered first, so that the global pointer never refers to a tree being
            // destroyed.
            CObject::setSharedObject(nullptr);
            CObject::destroyTree(shared);
        }
        shared = nullptr;
    }

    // Held by value, it outlives the trees: the destructor runs close() before members are
    // destroyed.
    CFixedDataProvider provider;
    CObject* shared = nullptr;
    CObject* audioRoot = nullptr;
    CAudioParamCollector* collector = nullptr;
    CAudioInterfaceBase* base = nullptr;
    // The host's "1EQ0": element 0 of group 0 of the band gains.
    CAudioExtParam* band = nullptr;
    CObject* editorRoot = nullptr;
    CParamInterfaceClientConnectorUni* connector = nullptr;
    CAudioInterfaceClient* client = nullptr;
};

} // namespace zyn::test
