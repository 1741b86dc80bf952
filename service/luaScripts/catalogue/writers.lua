-- The tables that the catalogue's table writers refresh: the system
-- code-group list and the category index (see ../../sql/writers.sql).
--
-- Run as a module of the catalogue's script: local pqdb = ...

local pqdb = ...

local CODE_GROUP_WIDTH = 7

-- Stores the system code-group list.
--   text:    the JSON list [[group code, code, market, name, date text,
--            number, market name], ...], or the empty text when the
--            catalogue's code-group mode is off (below 1): nothing is stored;
--   replace: true to replace the whole table, false to replace only the rows
--            of the elements listed;
--   mode:    the catalogue's code-group mode (not stored).
-- An element whose group, market and code came before in the list is
-- skipped. Raises, storing nothing, for a text that is not a JSON array of
-- such rows (a JSON object included). One transaction: a malformed list
-- changes nothing. Returns true.
function updateSysCodeGroup(text, replace, param, mode)
    if type(text) ~= "string" then error("code-group list is not a text", 0) end
    if text == "" then return true end
    -- Before decoding: the garbage of the check is then collected before the
    -- decoded list adds to the memory in use.
    local utf8Texts = pqdb.jsonTextsAreUtf8(text)
    local list = pqdb.decodeRows(text, "code-group list", CODE_GROUP_WIDTH)

    local db = pqdb.open(param)
    pqdb.transaction(db, function()
        if replace then pqdb.exec(db, "DELETE FROM pq_sys_code_group") end
        local remove = pqdb.prepare(db, "DELETE FROM pq_sys_code_group WHERE group_code = ? AND market = ? AND code = ?")
        -- Replacing the whole table, the rows are written in batches; an
        -- element's delete and insert go one after the other otherwise.
        local insert = pqdb.inserter(db, "pq_sys_code_group", { "group_code", "code", "market", "name", "date_text",
            "main_contract", "market_name" }, utf8Texts, replace)
        local ok, err = pcall(function()
            -- seen[group][market][code]: true once the element was written.
            local seen = {}
            for i = 1, #list do
                local row = list[i]
                local group, code, market = row[1], row[2], row[3]
                local markets = seen[group]
                if not markets then
                    markets = {}
                    seen[group] = markets
                end
                local codes = markets[market]
                if not codes then
                    codes = {}
                    markets[market] = codes
                end
                if not codes[code] then
                    codes[code] = true
                    if not replace then remove.run(group, market, code) end
                    insert.runTextRow(row)
                end
            end
            insert.flush()
        end)
        remove.close()
        insert.close()
        if not ok then error(err, 0) end
    end)
    return true
end

-- Rebuilds the category index from the stored categories and their listed
-- members, in one transaction. Returns true.
function updateCategoryIndexTable(param)
    local db = pqdb.open(param)
    pqdb.transaction(db, function()
        pqdb.exec(db, "DELETE FROM pq_category_index")
        pqdb.exec(db, "INSERT INTO pq_category_index (category_id, name, kind, sys_type, trade_type, institution, "
            .. "item_count) SELECT c.category_id, c.name, c.kind, c.sys_type, c.trade_type, c.institution, "
            .. "(SELECT COUNT(*) FROM pq_category_item i WHERE i.category_id = c.category_id) "
            .. "FROM pq_category c")
    end)
    return true
end
