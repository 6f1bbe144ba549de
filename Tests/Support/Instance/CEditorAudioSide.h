#pragma once

// The audio side of one instance as an editor joins it, for the editor's
// document tests and benchmarks (no test framework): the "plugin" template
// of the real shared definitions with its main process, which makes the
// parameters the editor's bridges follow. The application must be started.

#include "Audio/CAudioCreationContext.h"
#include "Audio/CAudioEnv.h"
#include "Audio/CAudioInterfaceBase.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamDef.h"
#include "Audio/CAudioProcessBase.h"
#include "Audio/CAudioProcessDefBase.h"
#include "Audio/COrvikContextObject.h"
#include "Core/CApplication.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/MustCheck.h"

#include "Tests/Support/Instance/CFixedDataProvider.h"

namespace zyn {

// The instance's audio side that an editor joins: the "plugin" template of
// the real shared definitions with its main process, which makes the
// parameters the editor's bridges follow.
class CEditorAudioSide
{
public:
    ~CEditorAudioSide() { close(); }

    ZYN_MUST_CHECK CError* open()
    {
        if (CError* error = CApplication::initRootObject(audioRoot, CString()))
            return error;
        CObject* plugin = nullptr;
        if (CError* error =
                audioRoot->createChild(plugin, CString("plugin"), CString("plugin"), true, nullptr, nullptr))
            return error;
        COrvikContextObject* context = nullptr;
        CAudioEnv* env = nullptr;
        CAudioParamCollector* collector = nullptr;
        CAudioInterfaceBase* base = nullptr;
        CAudioProcessDefBase* mainDef = nullptr;
        CError* error = audioRoot->findObjectChecked(context, CString("plugin.orvik-context"));
        if (!error)
            error = audioRoot->findObjectChecked(env, CString("plugin.audio-env"));
        if (!error)
            error = audioRoot->findObjectChecked(collector, CString("plugin.param-collector"));
        if (!error)
            error = audioRoot->findObjectChecked(base, CString("plugin.interface-base"));
        if (!error)
            error = audioRoot->findObjectChecked(mainDef, CString("shared::audio.modMain"));
        if (!error) {
            const CAudioCreationContext creation{env, context->context(), collector};
            error = mainDef->createProcess(&main, CString("plugin.modMain"), creation, 0.0, 0, 0, {});
        }
        if (!error) {
            describeParams(*collector, *mainDef);
            base->setDataProvider(&provider);
        }
        return error;
    }

    // The parameters the processes describe at the first block, described
    // now: each definition below the main process for the parameter of the
    // same name below "plugin".
    static void describeParams(CAudioParamCollector& collector, const CObject& definition)
    {
        for (int32_t i = 0; i < definition.getChildCount(); ++i) {
            const CObject* child = definition.getChild(i);
            if (const auto* def = dynamic_cast<const CAudioParamDef*>(child)) {
                CString name("plugin");
                name.append(def->getFullName().mid(CString("audio").length()));
                CAudioParam* param = collector.getParam(name);
                if (param && !param->info().isValid())
                    param->setInfo(def->info(), nullptr, CAudioParamChangeContext());
            }
            describeParams(collector, *child);
        }
    }

    void close()
    {
        if (main)
            main->disconnect();
        delete main;
        main = nullptr;
        if (audioRoot)
            CObject::destroyTree(audioRoot);
        audioRoot = nullptr;
    }

    // The project's channels and groups.
    test::CFixedDataProvider provider{16, 8};
    CObject* audioRoot = nullptr;
    CAudioProcessBase* main = nullptr;
};

} // namespace zyn
