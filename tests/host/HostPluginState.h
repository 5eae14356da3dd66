#pragma once

// The plug-in's own state inside the host's: JUCE's VST3 host wraps an instance's state in a
// "VST3PluginState" XML whose "IComponent" part is the plug-in's blob followed by the JUCE
// client's private trailer. Read the plug-in's PLUGINSTATE tree out of a host state, or make
// a host state that carries another tree. Any thread.

#include "processor/StateBlob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>

namespace HostPluginState
{
    constexpr const char* clientTrailerIdentifier = "JUCEPrivateData";

    // The component bytes of a host state, split into the plug-in's blob and the client's
    // trailer (empty when there is none).
    inline void splitComponentState (const juce::MemoryBlock& hostState, juce::MemoryBlock& pluginBlob,
                                     juce::MemoryBlock& clientTrailer)
    {
        pluginBlob.reset();
        clientTrailer.reset();

        const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
        if (component == nullptr)
            return;

        juce::MemoryBlock bytes;
        bytes.fromBase64Encoding (component->getAllSubText());

        // The trailer: 8 zero bytes, the private data, its size (8 bytes), the identifier.
        const auto idLength = std::strlen (clientTrailerIdentifier);
        const auto* data = static_cast<const char*> (bytes.getData());
        size_t pluginBytes = bytes.getSize();

        if (bytes.getSize() >= idLength + 16
            && std::memcmp (data + bytes.getSize() - idLength, clientTrailerIdentifier, idLength) == 0)
        {
            juce::uint64 privateSize = 0;
            std::memcpy (&privateSize, data + bytes.getSize() - idLength - 8, 8);
            privateSize = juce::ByteOrder::swapIfBigEndian (privateSize);
            pluginBytes = bytes.getSize() - idLength - 8 - (size_t) privateSize - 8;
        }

        pluginBlob.append (data, pluginBytes);
        clientTrailer.append (data + pluginBytes, bytes.getSize() - pluginBytes);
    }

    inline juce::ValueTree pluginTreeOf (const juce::MemoryBlock& hostState)
    {
        juce::MemoryBlock blob, trailer;
        splitComponentState (hostState, blob, trailer);
        return StateBlob::readTree (blob.getData(), (int) blob.getSize());
    }

    // A host state like the template whose plug-in blob holds the tree.
    inline juce::MemoryBlock withPluginTree (const juce::MemoryBlock& hostStateTemplate, const juce::ValueTree& tree)
    {
        juce::MemoryBlock blob, trailer, component;
        splitComponentState (hostStateTemplate, blob, trailer);
        StateBlob::writeXml (*tree.createXml(), component);
        component.append (trailer.getData(), trailer.getSize());

        auto xml = juce::AudioProcessor::getXmlFromBinary (hostStateTemplate.getData(), (int) hostStateTemplate.getSize());
        auto* part = xml->getChildByName ("IComponent");
        part->deleteAllChildElements();
        part->addTextElement (component.toBase64Encoding());

        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (*xml, state);
        return state;
    }
}
