/*
 * Defines an empty class and includes nothing, ending the include chain.
 */
#pragma once

class Plugin
{
};
