/*
 * Walks scenes, objects and texts and adds a label to each object with a plain text and none yet,
 * so a second run skips what the first one changed; with no current runtime it returns 0.
 */
#include "text/TSTextMeshUpdate.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/ui/RTLText.h"
#include "text/TSTextMesh.h"

namespace Tessel::MultiText {

int TSTextMeshUpdate::Init() {
    int added = 0;
    if (!Engine::Runtime::HasCurrent()) return 0;
    for (Engine::Scene* scene : Engine::Runtime::Current().loadedScenes())
        for (Engine::GameObject* g : scene->AllObjects())
            for (Engine::Text* t : g->GetComponents<Engine::Text>()) {
                if (dynamic_cast<Engine::RTLText*>(t) || g->GetComponent<TSTextMesh>()) continue;
                // Added while the object is held, so it does not start
                // building a twin before its text is named.
                Engine::Runtime::Current().SuspendActivation();
                auto* mesh = g->AddComponent<TSTextMesh>();
                mesh->TextComponent = t;
                Engine::Runtime::Current().ResumeActivation();
                Engine::Log::Info("TSTextMesh added to " + g->name());
                ++added;
                // One label per object: it points at the first plain text found, and further texts
                // on the object are left alone.
                break;
            }
    return added;
}

} // namespace Tessel::MultiText
